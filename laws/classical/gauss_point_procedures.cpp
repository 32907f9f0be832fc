// The Gauss-point integration procedures of the classical models (codes 0
// to 12) and the table that chooses one from the material model number.
// Stresses and strains are tensors by columns (11, 21, 31, 12, 22, 32, 13,
// 23, 33), tension positive, in the data's units; VPROP holds density, E, nu
// and then the model's parameters.  The shared words are noli (sub-steps,
// loading state), iterlo (local tolerance, iterated correction), provis
// (sub-step of procedure 4), duvu (model 49 exceeded) and frep (restart).
#include "laws/classical/criterion_support.hpp"
#include "laws/classical/gauss_point.hpp"

#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace voran {

namespace {

using law::block;
using law::combine;
using law::scaled;

// A stored real that holds a small whole number (a phase, a loading state, a
// count): truncated toward zero; a value no state can hold reads as 0.
int32_t whole(double x) { return x >= -1e9 && x <= 1e9 ? static_cast<int32_t>(x) : 0; }

int32_t problem_kind(FView<int32_t> kprop, int32_t ndim) { return ndim == 2 ? kprop(2) : 0; }

// The elastic stress D(E, nu):EPS of the model's law (calcon).
Tensor elastic_stress(const Tensor &eps, double e, double nu, FView<double> vprop, int32_t imod, int32_t inat) {
    Tensor sig, strain = eps;
    calcon(sig, strain, e, nu, vprop, imod, inat, 1);
    return sig;
}

// Whether the point enters with the converged state of the last increment
// (SIG0 its stress, DEPS the whole step from it): at the first iteration of
// an increment, and at every iteration of the tangent method, which
// integrates each from the state its increment started from.
bool loading_from_converged() { return bfgs.iter <= 1 || plas.imet == 2; }

// The common elastic prediction: SIG := D:DEPS + SIG0, then SIG0 := SIG
// when asked.  The tangent pass (IOPT 4) predicts nothing: SIG holds the
// point's current stresses, which become its start stresses whatever the
// method and whatever SIG0 held (adding SIG0 would count them twice).
void predict(Tensor &sig0, Tensor &sig, const Tensor &deps, double e, double nu, FView<double> vprop, int32_t imod,
             int32_t inat, int32_t iopt, bool update_sig0) {
    if (iopt == 4) {
        sig0 = sig;
        return;
    }
    sig = elastic_stress(deps, e, nu, vprop, imod, inat);
    sig = combine(1.0, sig, 1.0, sig0);
    if (update_sig0) sig0 = sig;
}

// In 2D the plastic correction of plane stress (and of the first-axis state
// 5, procedure 0) is iterated under the method IMET = 2.
void iterate_plane_stress(int32_t ndim, int32_t inat, const Plas &plas, bool first_axis_state) {
    if (ndim == 2 && plas.imet == 2 && (inat == 3 || (first_axis_state && inat == 5))) iterlo.pil = 1;
}

// The out-of-plane stress of a correction put back to 0: plane stress
// (INAT 3) and, where allowed, the state of the first axis only (INAT 5).
void out_of_plane_fix(Tensor &sig, FView<double> vprop, int32_t inat, bool first_axis_state) {
    const double nu = vprop(3);
    if (inat == 3) {
        const double s = nu / (1.0 - nu) * sig(9);
        sig(1) -= s;
        sig(5) -= s;
        sig(9) = 0.0;
    } else if (inat == 5 && first_axis_state) {
        sig(1) -= 2.0 * nu * sig(9);
        sig(5) = 0.0;
        sig(9) = 0.0;
    }
}

// How a pass of the correction records its plastic strain: added to EPSP,
// or (procedure 0 under IMET > 100) EPSP rebuilt from its entry value with
// or without the pass's increment.
enum class StrainRecord { accumulate, entry_plus_pass, entry };

struct Correction {
    FView<double> vprop;
    FView<int32_t> kprop;
    int32_t ndim = 0;
    double two_g = 0.0;             // E/(1 + nu) of the point's moduli
    double depth = 0.0;             // Z of corpla (the point's HV2)
    bool first_axis_state = false;  // the INAT 5 fix (procedure 0)
    StrainRecord record = StrainRecord::accumulate;
    Tensor epsp_entry;
    // Passes until the tolerance whatever PIL: a fibre's correction (the
    // first-axis state in 2D) is a 3D return followed by the fix, which
    // alone leaves the point outside its surface (a Von Mises fibre at
    // sigma_y + (trial - sigma_y)(1 - 2 nu)/3).
    bool iterate = false;
    // The tolerance of the passes (TOL of `iterlo` unless said), and whether
    // a return left outside its surface is counted (not for the returns of
    // a tangent's differences).
    double tol = 0.0;
    bool count_outside = true;
    // Model 49: the group's reals, whose record of the larger criterion
    // value is chosen again at each part of a step (VPROP is then the one
    // chosen at the whole step's prediction).
    FView<double> two_records{};
    // The 3D return of a plane-stress point at a given out-of-plane strain
    // (plane_stress_return): no fix of szz.
    bool spatial = false;
};

// The tolerance of the passes: the module's, and under the tangent method
// at least the round-off of the criterion (a tolerance that switches the
// module's tests off still ends the returns).
double pass_tolerance(const Plas &plas) { return plas.imet == 2 ? std::max(iterlo.tol, 1e-10) : iterlo.tol; }

// A return that ended outside its surface: counted with its ratio F / F0
// (a value that is not a number counts as the worst).
void note_return_outside(double ratio) {
    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    ++returns_outside.points;
    if (!(ratio <= returns_outside.worst)) returns_outside.worst = ratio;
}

// The laws whose surface is closed on the pressure axis (the critical-state
// and cap models): their state is the plastic strain's, and moves with a
// pass's multiplier whatever its sign.
bool closed_on_the_pressure_axis(int32_t imod) {
    return imod == 17 || imod == 18 || imod == 30 || imod == 38 || imod == 49;
}

// Mohr-Coulomb with hardening of the cohesion (models 21 to 23).
bool cohesion_hardening(int32_t imod) { return imod >= 21 && imod <= 23; }

// The methods above 100 return every iteration from the state the
// increment started from over its whole displacement, as the tangent
// method does: the returns of models 21 to 23 go in parts of the
// prediction and are iterated onto the surface there too.  (One linearised
// pass from the whole increment's prediction crossed onto the edge of the
// faces, flowed along its other face, and ended outside the surface of the
// cohesion reached: a softening cube in one increment strained laterally by
// 1.57e-3 where the law gives 4.69e-4.)
bool whole_increment_return(const Plas &plas, int32_t imod) { return plas.imet > 100 && cohesion_hardening(imod); }

// The share of the size of a criterion's terms within which its value is
// round-off: F is not closer to 0 than this at a state on its surface.
constexpr double kCriterionRoundOff = 1e-12;

bool plane_stress_return(const Correction &c, Tensor &sig, Tensor &epsp, double &pa, double &pb, const Plas &plas);

// The plastic correction loop of the single-surface criteria, from the
// value f0 > 0 of the criterion at the predicted stresses.  One pass unless
// PIL = 1; then passes until |F| < TOL f0, at most NITER (one at least: the
// last correction is kept when the tolerance is not met, and the point is
// counted in returns_outside when it is still outside by more).  F is
// closed no further than the round-off of its terms, |DF| |SIG| times
// kCriterionRoundOff: a prediction that reaches its surface exactly (an
// increment that ends at the preconsolidation pressure) has an f0 of that
// round-off, which no pass brings below TOL f0.  On a surface closed on the
// pressure axis a pass that went past the surface is followed by a pass
// back, of the negative multiplier of the point inside (its state moved by
// it too), as long as the return's multiplier stays positive: the point
// ended inside by a share of f0, and the plastic strain of its step was
// that much off the law's (Nova 1987 on the pressure axis, 0.04 % of the
// first increment's strain).  The other criteria move their state only on
// a plastic call (Mohr-Coulomb with hardening): their passes stop inside.
void plastic_correction(const Correction &c, Tensor &sig, Tensor &epsp, double f0, double &pa, double &pb,
                        const Plas &plas, int32_t &iplas) {
    const int32_t imod = c.kprop(1), inat = problem_kind(c.kprop, c.ndim);
    iplas = 1;
    // Plane stress under the tangent method and the methods above 100,
    // whose returns take a Newton correction or the whole increment at
    // once: the return of the law's plane-stress state.  The initial-stress
    // iterations return the small steps of their corrections, whose
    // elastic predictions leave the stress off the path of the increment
    // (the first of an increment holds the strain across): there the passes
    // below, which flow along the normal at the prediction, follow the
    // path closer (a hardening strip pulled in forty increments contracts
    // 0.1 % short with them, 0.9 % short with the plane-stress return).
    if (c.ndim == 2 && inat == 3 && !c.spatial && (plas.imet == 2 || plas.imet > 100) &&
        plane_stress_return(c, sig, epsp, pa, pb, plas))
        return;
    const int32_t passes = std::max(1, plas.niter);
    // Plane stress is a 3D return followed by the fix of szz, which alone
    // leaves the point outside its surface: passes under every method.
    // Under the tangent method every return starts from the state the
    // increment started from and must end on the surface: one linearised
    // pass leaves a point of a curved surface or of a non-linear hardening
    // outside it by a share of the whole step.
    const bool iterate =
        c.iterate || (c.ndim == 2 && inat == 3) || plas.imet == 2 || whole_increment_return(plas, imod);
    double closure = c.tol * f0, multiplier = 0.0;
    const bool back = closed_on_the_pressure_axis(imod);
    Tensor df, dg; // cleared once, not between the passes
    for (int32_t pass = 1;; ++pass) {
        double dlam = 0.0, f = 0.0;
        const double pa_before = pa, pb_before = pb;
        if (pass == 1) {
            criter(sig, epsp, df, dg, c.vprop, f, pa, dlam, pb, c.kprop, c.ndim, kCriterionReturn);
            closure = std::max(closure, kCriterionRoundOff * law::norm(df) * law::norm(sig));
        } else {
            criterion_pass(sig, epsp, df, dg, c.vprop, f, pa, dlam, pb, c.kprop, c.ndim, 1);
        }
        // Back inside the surface: within the closure, or where no pass back
        // keeps the return plastic, the point stays where the passes before
        // left it, with the state of the strain they made.
        if (pass > 1 && f <= 0.0 &&
            (!back || !(f < -closure) || !(dlam < 0.0) || !std::isfinite(dlam) || !(multiplier + dlam > 0.0))) {
            pa = pa_before;
            pb = pb_before;
            return;
        }
        multiplier += dlam;
        const Tensor step = scaled(dlam / c.two_g, dg);
        switch (c.record) {
        case StrainRecord::accumulate: epsp = combine(1.0, epsp, 1.0, step); break;
        // Iterated passes add up from the entry value.
        case StrainRecord::entry_plus_pass: epsp = combine(1.0, pass == 1 ? c.epsp_entry : epsp, 1.0, step); break;
        case StrainRecord::entry: epsp = c.epsp_entry; break;
        }
        corpla(sig, dg, c.vprop, dlam, c.depth, imod);
        if (!c.spatial) out_of_plane_fix(sig, c.vprop, inat, c.first_axis_state);
        if ((iterlo.pil != 1 && !iterate) || closure > std::abs(f)) return;
        // A law whose flow does not move the stress (the Bingham
        // equivalent's DG = 0) has no return to iterate.
        bool flows = dlam != 0.0;
        if (flows) {
            flows = false;
            for (int32_t k = 1; k <= 9; ++k) flows = flows || dg(k) != 0.0;
        }
        if (!flows) return;
        if (pass >= passes) {
            Tensor df_end, dg_end;
            double f_end = 0.0, dlam_end = 0.0, pa_end = pa, pb_end = pb;
            criter(sig, epsp, df_end, dg_end, c.vprop, f_end, pa_end, dlam_end, pb_end, c.kprop, c.ndim, 0);
            if (c.count_outside && !(closure >= f_end)) note_return_outside(f_end / f0);
            return;
        }
    }
}

// The criterion's value at SIG (mode 0).  A model without a criterion (66)
// writes no value: it reads as 0, elastic.
double criterion_value(const Tensor &sig, const Tensor &epsp, FView<double> vprop, double pa, double pb,
                       FView<int32_t> kprop, int32_t ndim) {
    Tensor df, dg;
    double f = 0.0, dlam = 0.0;
    criter(sig, epsp, df, dg, vprop, f, pa, dlam, pb, kprop, ndim, 0);
    return f;
}

// Plane stress (INAT 3): the law's 3D return of the prediction moved by an
// out-of-plane strain z, the z that leaves szz = 0 after the return found
// by secants on szz(z) (monotone, of slope between the plastic and the
// elastic stiffness across, C:(ez ez) of corpla's elasticity).  That is the
// plane-stress state of the 3D law, the return to the surface along the
// flow of the stress it ends at.  A 3D return followed by putting szz back
// to 0 with the elastic law, repeated, ends on the surface but flows
// along the normals of the states on the way: from a prediction far
// outside, a Von Mises point held across (eps_yy = 0) ended near the
// equibiaxial state (syy 150 for sigma_y 150, where the law stays below
// sigma_y / sqrt 3).  False, and the state untouched, where the law's
// elasticity does not move szz (the plane cross-anisotropic law) or the
// secants do not close szz.
bool plane_stress_return(const Correction &c, Tensor &sig, Tensor &epsp, double &pa, double &pb, const Plas &plas) {
    Tensor push, ez;
    ez(3, 3) = 1.0;
    // corpla takes off (lam/2G) C:dg.
    double lam = -c.two_g;
    corpla(push, ez, c.vprop, lam, c.depth, c.kprop(1));
    const double across = push(3, 3);
    if (!(across > 0.0) || !std::isfinite(across)) return false;
    Correction spatial = c;
    spatial.spatial = true;
    spatial.iterate = true;
    spatial.count_outside = false;
    struct Returned {
        Tensor sig, epsp;
        double pa = 0.0, pb = 0.0, szz = 0.0;
    };
    const Tensor trial = sig;
    const auto at = [&](double z) {
        Returned r{combine(1.0, trial, z, push), epsp, pa, pb};
        const double f = criterion_value(r.sig, r.epsp, c.vprop, r.pa, r.pb, c.kprop, c.ndim);
        int32_t iplas = 0;
        if (f > 0.0) plastic_correction(spatial, r.sig, r.epsp, f, r.pa, r.pb, plas, iplas);
        r.szz = r.sig(3, 3);
        return r;
    };
    // szz closed to the round-off of the stresses in play; a return
    // iterated to a tolerance of its own (the criteria whose passes do not
    // end on the surface at once) leaves szz(z) rough at that tolerance,
    // and the closest state met within a millionth of the stresses serves.
    const double size = law::norm(trial), closed = 1e-12 * size;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    Returned a = at(0.0), b = a, best = a;
    double za = 0.0, zb = -a.szz / across, lo = -kInfinity, hi = kInfinity;
    for (int32_t k = 0; k < 60 && !(std::fabs(best.szz) <= closed); ++k) {
        b = at(zb);
        if (!std::isfinite(b.szz)) return false;
        if (std::fabs(b.szz) < std::fabs(best.szz)) best = b;
        // The bracket of the root: szz grows with z.
        if (b.szz > 0.0)
            hi = std::min(hi, zb);
        else
            lo = std::max(lo, zb);
        const double slope = (b.szz - a.szz) / (zb - za);
        double next = slope > 0.0 && std::isfinite(slope) ? zb - b.szz / slope : zb - b.szz / across;
        if (!(next > lo && next < hi) && lo > -kInfinity && hi < kInfinity) next = 0.5 * (lo + hi);
        if (next == zb) break;
        a = b;
        za = zb;
        zb = next;
    }
    if (!(std::fabs(best.szz) <= 1e-6 * size)) return false;
    b = best;
    sig = b.sig;
    sig(3, 3) = 0.0;
    epsp = b.epsp;
    pa = b.pa;
    pb = b.pb;
    return true;
}

// The plastic part of procedure 0: from `start` and the elastic prediction
// sig = start + D:DEPS with the point's state epsp, pa, pb, the stress,
// plastic strain and state the step ends at.  Under the tangent method a
// step is the whole increment from the state it started from.  On a
// surface closed on the pressure axis (the critical-state and cap models),
// whose normal turns along the way and whose hardening follows the plastic
// volume change, a plastic step goes in parts of its prediction (step_parts),
// each returned in turn, so that the flow follows the stress path through
// the increment and not the normal at one prediction far outside.
void procedure0_return(const Correction &c, const Tensor &start, Tensor &sig, Tensor &epsp, double &pa, double &pb,
                       const Plas &plas, int32_t &iplas) {
    const int32_t imod = c.kprop(1);
    const double f0 = criterion_value(sig, epsp, c.vprop, pa, pb, c.kprop, c.ndim);
    if (!(f0 > 0.0)) return;
    // NPAS parts at least, at most 100.
    const int32_t least = std::max(noli.nsub, 1);
    const bool in_parts = plas.imet == 2 ? closed_on_the_pressure_axis(imod) || cohesion_hardening(imod)
                                         : whole_increment_return(plas, imod);
    const StepParts parts = in_parts ? step_parts(start, sig, least, std::max(least, 100)) : StepParts{};
    if (parts.count == 1) {
        plastic_correction(c, sig, epsp, f0, pa, pb, plas, iplas);
        return;
    }
    const Tensor step = combine(1.0, sig, -1.0, start);
    Tensor reached = start;
    for (int32_t k = 1; k <= parts.count; ++k) {
        reached = combine(1.0, reached, parts.of(k), step);
        // Each part of model 49's step is returned with the record active
        // at its own prediction: the one of the whole step's prediction,
        // far outside, is the other record where that prediction lies past
        // pc (the larger M has there the larger value), and every part of
        // an increment hardened with that record's kappa and M.
        Correction part = c;
        // The plastic strain recorded from the entry value (methods above
        // 100) goes on from that of the parts before.
        part.epsp_entry = epsp;
        FArray<double> record;
        if (c.two_records.size() > 0) {
            record = model49_active_record(reached, epsp, c.two_records, pa, pb, c.kprop, c.ndim);
            part.vprop = record.view();
        }
        const double fk = criterion_value(reached, epsp, part.vprop, pa, pb, c.kprop, c.ndim);
        if (fk > 0.0) plastic_correction(part, reached, epsp, fk, pa, pb, plas, iplas);
    }
    sig = reached;
}

// The criterion's initialisation of the point's state (mode 4).
void initialise_criterion(const Tensor &sig, const Tensor &epsp, FView<double> vprop, double &pa, double &pb,
                          FView<int32_t> kprop, int32_t ndim) {
    Tensor df, dg;
    double f = 0.0, dlam = 0.0;
    criter(sig, epsp, df, dg, vprop, f, pa, dlam, pb, kprop, ndim, 4);
}

// D:G = 2G (G + nu/(1 - 2 nu) tr(G) delta) with the group's E and nu.
Tensor isotropic_image(const Tensor &g, FView<double> vprop) {
    Tensor r;
    double tr = 0.0, lame = 0.0, mu = 0.0;
    elasti(vprop, g, r, tr, lame, mu);
    return r;
}

// One of model 49's two Cam-Clay records: B = (lambda, kappa, M) from
// VPROP(4), VPROP(5), VPROP(7), A = (VPROP(4), VPROP(6), VPROP(8)), after
// the density, E and nu; the criterion's seventh real, an initial void
// ratio the model's data do not give, is 0, so that lambda and kappa are
// the slopes of the volumetric strain against ln p.
FArray<double> model49_record(FView<double> vprop, char set) {
    return FArray<double>{vprop(1), vprop(2), vprop(3), vprop(4), set == 'B' ? vprop(5) : vprop(6),
                          set == 'B' ? vprop(7) : vprop(8), 0.0};
}

template <class T> FArray<T> copy_of(FView<T> v) {
    FArray<T> c(v.size());
    for (int64_t i = 1; i <= v.size(); ++i) c(i) = v(i);
    return c;
}

} // namespace

void cplas1(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, int32_t ndim, int32_t iopt, const Rgdt &rgdt, const Plas &plas, int32_t &iplas) {
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    iterate_plane_stress(ndim, inat, plas, true);
    double e = 0.0, nu = 0.0;
    tplane(vprop, e, nu, inat, imod, hv2);
    // Under IMET > 100 the stored state moves only under option code 75.
    const bool late_update = plas.imet > 100;
    Correction c{vprop, kprop, ndim, e / (1.0 + nu), hv2, true, StrainRecord::accumulate, epsp};
    if (late_update) c.record = rgdt.icod == 75 ? StrainRecord::entry_plus_pass : StrainRecord::entry;
    c.iterate = ndim == 2 && inat == 5;
    c.tol = pass_tolerance(plas);
    const Tensor start = sig0;
    predict(sig0, sig, deps, e, nu, vprop, imod, inat, iopt, !late_update);
    // Under IMET > 100 option 75 stores the stresses reached, for the
    // elastic models too.
    const bool store_reached = late_update && rgdt.icod == 75 && iopt != 4;
    if (imod <= 9) {
        if (store_reached) sig0 = sig;
        return;
    }
    double pb = hv1, pa = hv2;
    if (iopt == 4) {
        initialise_criterion(sig, epsp, vprop, pa, pb, kprop, ndim);
    } else {
        procedure0_return(c, start, sig, epsp, pa, pb, plas, iplas);
        if (store_reached) sig0 = sig;
    }
    hv1 = pb;
    hv2 = pa;
}

void cplas2(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, double &hv3, double &hv4, int32_t ndim, int32_t iopt, FView<double> kinematic) {
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    double pa = hv1, pb = hv2;
    predict(sig0, sig, deps, vprop(2), vprop(3), vprop, imod, inat, iopt, true);
    hv1 = 0.0;
    hv2 = 0.0;
    if (imod <= 9) return;
    Mat6 df6, dg6;
    double f1 = 0.0, f2 = 0.0, dlam1 = 0.0, dlam2 = 0.0, h1 = 0.0, h2 = 0.0;
    critsc(sig, epsp, df6, dg6, vprop, f1, f2, pa, pb, dlam1, dlam2, h1, h2, hv3, hv4, kprop, iopt == 4 ? 4 : 1,
           kinematic);
    if (iopt != 4 && (f1 > 0.0 || f2 > 0.0)) {
        Tensor g = combine(dlam1, block(dg6, 1), dlam2, block(dg6, 2));
        // Model 28 gives its flow directions on the stress counted positive
        // in compression: the plastic strain, tension positive, is their
        // opposite, and the stress moves by -D:g back toward the surfaces.
        if (imod == 28) g = scaled(-1.0, g);
        epsp = combine(1.0, epsp, 1.0, g);
        sig = combine(1.0, sig, -1.0, isotropic_image(g, vprop));
    }
    hv1 = pa;
    hv2 = pb;
}

void elnoli(Tensor &sig0, Tensor &sig, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop, int32_t ndim,
            int32_t iopt, int32_t nsub) {
    if (iopt == 4) return;
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    for (int32_t k = 1; k <= nsub; ++k) {
        // A model without a law of its own keeps zero moduli: no increment.
        double e = 0.0, nu = 0.0;
        elasnl(sig0, vprop, imod, inat, e, nu);
        sig = elastic_stress(deps, e, nu, vprop, imod, inat);
        sig0 = combine(1.0, sig0, 1.0 / nsub, sig);
    }
    sig = sig0;
}

void cnoli1(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, int32_t ndim, int32_t iopt, const Plas &plas) {
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    // The plastic model's parameters P and integer record; its two state
    // values are HV2 (PA) and HV1 (PB).
    FArray<int32_t> plastic_kprop = copy_of(kprop);
    FArray<double> group = copy_of(vprop), p(50);
    int32_t icrit = 0;
    convpm(group.view(), p.view(), 50, imod, icrit);
    plastic_kprop(1) = icrit;
    // The power law with Mohr-Coulomb (90) or with its hardening (91): an
    // isotropic elasticity of the moduli at the stress, with which each
    // sub-step's prediction is returned to the surface as procedure 0
    // returns its criteria, the criterion's multiplier, plastic strain and
    // hardening taken with those moduli.  (The strain-driven multiplier of
    // plasn1 keeps a point on its surface only from a start on it, and the
    // hardening of criterion 21 moved with its own multiplier: the stress
    // stayed off the surface, the cube and the ring ended on the elastic
    // answer with the hardening grown, the plane-strain square did not
    // converge.)  Plane stress and the first-axis state of the fibres keep
    // the correction of plasn1: their sub-steps are not plane.
    const bool returned = (imod == 90 || imod == 91) && inat != 3 && inat != 5;
    Tensor kept = sig0, df, dg;
    if (iopt == 4) {
        initialise_criterion(sig, epsp, p.view(), hv2, hv1, plastic_kprop.view(), ndim);
    } else {
        const int32_t nsub = noli.nsub;
        for (int32_t k = 1; k <= nsub; ++k) {
            Mat9 d;
            double e = 0.0, nu = 0.0;
            if (imod == 98) {
                double den = 0.0, act = 0.0;
                mtgonf(sig0, sig, deps, group.view(), d, den, act);
                if (k == nsub) kept = combine(1.0, kept, 1.0, sig);
            } else {
                // The elastic law reads the group's own parameters; P is
                // the criterion's.
                matrnl(sig0, group.view(), d, imod, inat, e, nu);
                matdef(sig, d, deps);
            }
            sig0 = combine(1.0, sig0, 1.0 / nsub, sig);
            if (returned) {
                p(2) = e;
                p(3) = nu;
                const double f0 = criterion_value(sig0, epsp, p.view(), hv2, hv1, plastic_kprop.view(), ndim);
                if (f0 > 0.0 && e > 0.0) {
                    Correction c{p.view(), plastic_kprop.view(), ndim, e / (1.0 + nu), hv2, false,
                                 StrainRecord::accumulate, epsp};
                    c.iterate = true;
                    c.tol = pass_tolerance(plas);
                    int32_t iplas = 0;
                    plastic_correction(c, sig0, epsp, f0, hv2, hv1, plas, iplas);
                }
                continue;
            }
            double dlam = 0.0;
            plasn1(sig, sig0, epsp, deps, df, dg, d, p.view(), dlam, hv2, hv1, plastic_kprop.view(), ndim);
            epsp = combine(1.0, epsp, dlam, dg);
            sig0 = combine(1.0, sig0, -1.0, sig);
        }
    }
    sig = sig0;
    sig0 = kept;
}

void cnoli2(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, double &hv3, double &hv4, int32_t ndim, int32_t iopt) {
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    // The two-surface model of the combination: 36 for 94, 16 for 96.
    FArray<int32_t> plastic_kprop = copy_of(kprop);
    if (imod == 94) plastic_kprop(1) = 36;
    if (imod == 96) plastic_kprop(1) = 16;
    Mat6 df6, dg6;
    double dlam1 = 0.0, dlam2 = 0.0;
    if (iopt == 4) {
        double f1 = 0.0, f2 = 0.0, h1 = 0.0, h2 = 0.0;
        critsc(sig, epsp, df6, dg6, vprop, f1, f2, hv1, hv2, dlam1, dlam2, h1, h2, hv3, hv4, plastic_kprop.view(), 4,
               {});
    } else {
        const int32_t nsub = noli.nsub;
        provis.substep = 1;
        for (int32_t k = 1; k <= nsub; ++k) {
            Mat9 d;
            double e = 0.0, nu = 0.0;
            matrnl(sig0, vprop, d, imod, inat, e, nu);
            matdef(sig, d, deps);
            sig0 = combine(1.0, sig0, 1.0 / nsub, sig);
            plasn2(sig, sig0, epsp, deps, df6, dg6, d, vprop, dlam1, dlam2, hv1, hv2, hv3, hv4, plastic_kprop.view());
            epsp = combine(1.0, epsp, 1.0, combine(dlam1, block(dg6, 1), dlam2, block(dg6, 2)));
            sig0 = combine(1.0, sig0, -1.0, sig);
            ++provis.substep;
        }
    }
    sig = sig0;
}

void elasni(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            int32_t ndim, int32_t iopt) {
    if (iopt != 4 && kprop(1) == 88) dilate(sig0, sig, epsp, deps, vprop, kprop, ndim, iopt);
}

void elasmo(Tensor &sig0, Tensor &sig, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop, double &hv1,
            int32_t ndim, int32_t iopt) {
    if (iopt == 4) return;
    constexpr int32_t kMostPhases = 20; // the group's 84 parameters hold 20 phases
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    const int32_t b = whole(hv1), nph = whole(vprop(4));
    if (nph > kMostPhases) ervali("ELASMO", "NPH", nph);
    const double e = b > 0 ? vprop(4 * b + 1) : vprop(2), nu = b > 0 ? vprop(4 * b + 2) : vprop(3);
    // SIG0 carries the stress increment, SIG the stresses.
    sig0 = elastic_stress(deps, e, nu, vprop, imod, inat);
    int32_t exceeded = 0;
    for (int32_t j = 1; j <= nph; ++j) {
        double f = 0.0, s = 0.0;
        seuils(sig0, sig, deps, kprop, vprop, f, j, s, ndim, 1);
        if (f > 0.0) ++exceeded;
    }
    if (nph != b && exceeded != b) {
        for (int32_t a = b + 1; a <= exceeded; ++a) {
            double f = 0.0, s = 0.0;
            seuils(sig0, sig, deps, kprop, vprop, f, a, s, ndim, 2);
        }
    }
    sig = combine(1.0, sig, 1.0, sig0);
    hv1 = nph < 1 ? 0.0 : exceeded;
}

void cdunca(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, double &hv3, double &hv4, int32_t ndim, int32_t iopt) {
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    // The point's own loading state and unloading level (EPSP(1), EPSP(5)).
    noli.idecha = whole(epsp(1));
    hv3 = epsp(5);
    if (iopt == 4 && frep.read_unit == 0) {
        double e = vprop(2), nu = vprop(3);
        hv4 = e;
        hv3 = nu;
        if (noli.initial_stress != 0) duncan(sig, vprop, e, nu, hv3, hv4, imod, inat);
        hv1 = nu;
        hv2 = e;
        return;
    }
    // The increment takes the moduli of the converged state it starts from,
    // with the loading state of its own step from that state: both are
    // decided where the point enters with that state (loading_from_converged)
    // and kept by its other iterations.  (Recomputed at every iteration from
    // the stress the last one reached, an iteration that overshot took its
    // modulus, and its correction's sign, for a new load step.)
    double e = hv2, nu = hv1;
    int32_t indic = 0, invers = whole(epsp(9));
    const bool fresh = loading_from_converged();
    if (iopt != 4) tescha(sig0, deps, hv3, hv4, indic, invers, fresh);
    if (iopt != 4 && fresh) duncan(sig0, vprop, e, nu, hv1, hv2, imod, inat);
    sig = combine(1.0, elastic_stress(deps, e, nu, vprop, imod, inat), 1.0, sig0);
    epsp(1) = noli.idecha;
    epsp(9) = invers;
    epsp(5) = hv3;
    hv1 = nu;
    hv2 = e;
}

void increm() {}

namespace {

// The fraction s of a step along which the work SIG:EPST of the point, on
// the straight path from the stress START and the total strain EPST - DEPS
// to SIG and EPST, comes back up to the work WMAX of its last virgin state:
// 1 when the step stays below it, 0 when the whole step lies above it.  The
// work along the step less WMAX is a + b s + c s^2 (c >= 0 on an elastic
// step), s its upward root.
double virgin_point(const Tensor &start, const Tensor &sig, const Tensor &deps, const Tensor &epst, double wmax) {
    const Tensor from = combine(1.0, epst, -1.0, deps), dsig = combine(1.0, sig, -1.0, start);
    const double a = contract(start, from) - wmax, b = contract(start, deps) + contract(dsig, from),
                 c = contract(dsig, deps);
    double s = 1.0;
    if (c > 0.0) {
        const double disc = b * b - 4.0 * a * c;
        if (disc < 0.0) return b > 0.0 ? 0.0 : 1.0;
        const double root = std::sqrt(disc);
        s = b <= 0.0 ? (root - b) / (2.0 * c) : (2.0 * a) / (-b - root);
    } else if (b > 0.0) {
        s = -a / b;
    } else {
        return 1.0;
    }
    return s <= 0.0 ? 0.0 : std::min(s, 1.0);
}

} // namespace

FArray<double> iteration_matrix_record(int32_t imod, FView<double> vprop) {
    const std::string &module = modex.keyword;
    if (imod != 44 || !(module == "DUVU" || module == "TCNL" || module == "VUDI") || vprop.size() < 7 ||
        !(vprop(7) > vprop(2)))
        return FArray<double>();
    FArray<double> record(std::min<int64_t>(vprop.size(), 100));
    for (int64_t k = 1; k <= record.size(); ++k) record(k) = vprop(k);
    record(2) = vprop(7);
    return record;
}

void cplas0(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, const Tensor &epst, FView<double> vprop,
            FView<int32_t> kprop, double &hv1, double &hv2, double &hv3, double &hv4, int32_t ndim, int32_t iopt,
            const Plas &plas, int32_t &iplas) {
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    iterate_plane_stress(ndim, inat, plas, false);
    // The loading state is the point's own (HV3), not the last point's,
    // decided against the converged state the increment starts from (its
    // stress SIG0, the work of the strain reached against it) where the point
    // enters with that state, and kept by the increment's other iterations:
    // decided at each, the sign of an iteration's correction took the
    // iterations of one loading step for unloading and reloading.
    noli.idecha = whole(hv3);
    if (iopt != 4 && loading_from_converged()) tstcha(sig0, deps, epst, hv3, hv4, noli.idecha, 0, 0, 0);
    // Unloading or reloading inside the criterion takes the unloading
    // modulus EUR, VPROP(7), which differs from the group's matrix: the
    // point is marked; virgin loading and plastic states take E, VPROP(2).
    const double f_in = criterion_value(sig0, epsp, vprop, 0.0, 0.0, kprop, ndim);
    double e = vprop(2);
    const bool unloaded = f_in < 0.0 && noli.idecha > 0;
    if (unloaded) {
        e = vprop(7);
        iplas = 1;
    }
    // The moduli stay as chosen, also in plane stress (no conversion of
    // tplane for this model).
    const double nu = vprop(3);
    const Tensor start = sig0;
    predict(sig0, sig, deps, e, nu, vprop, imod, inat, iopt, true);
    if (iopt != 4 && unloaded && vprop(7) != vprop(2)) {
        // A step that reloads past the work of the last virgin state is
        // back on the virgin curve from there on: EUR up to that point of
        // the step, E beyond it.  (Decided for the whole step at its start,
        // the answer depended on where the increments ended.)
        const double s = virgin_point(start, sig, deps, epst, hv4);
        if (s < 1.0) {
            sig = combine(1.0, start,
                          1.0, combine(1.0, elastic_stress(scaled(s, deps), e, nu, vprop, imod, inat),
                                       1.0, elastic_stress(scaled(1.0 - s, deps), vprop(2), nu, vprop,
                                                           imod, inat)));
            sig0 = sig;
            e = vprop(2);
            noli.idecha = 0;
        }
    }
    double pb = hv1, pa = hv2;
    if (iopt == 4) {
        initialise_criterion(sig, epsp, vprop, pa, pb, kprop, ndim);
        hv1 = pb;
        hv2 = pa;
        return;
    }
    const double f0 = criterion_value(sig, epsp, vprop, pa, pb, kprop, ndim);
    if (f0 > 0.0) {
        Correction c{vprop, kprop, ndim, e / (1.0 + nu), hv2, false, StrainRecord::accumulate, epsp};
        c.tol = pass_tolerance(plas);
        plastic_correction(c, sig, epsp, f0, pa, pb, plas, iplas);
    }
    hv1 = pb;
    hv2 = pa;
    tstcha(sig, deps, epst, hv3, hv4, noli.idecha, 1, 0, 0);
}

void cstef2(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, int32_t ndim, int32_t iopt, const Plas &plas) {
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    double e = 0.0, nu = 0.0;
    tplane(vprop, e, nu, inat, imod, hv2);
    const Tensor start = sig0;
    predict(sig0, sig, deps, e, nu, vprop, imod, inat, iopt, true);
    FArray<double> set_b = model49_record(vprop, 'B'), set_a = model49_record(vprop, 'A');
    if (iopt == 4) {
        // The elastic domain is the inside of both ellipses: pc through the
        // stress on the inner one, the larger of the two records' pc (with
        // the group's own reals the criterion took VPROP(6), the second
        // unloading slope, for M).
        double pa_b = 0.0, pb_b = 0.0, pa_a = 0.0, pb_a = 0.0;
        initialise_criterion(sig, epsp, set_b.view(), pa_b, pb_b, kprop, ndim);
        initialise_criterion(sig, epsp, set_a.view(), pa_a, pb_a, kprop, ndim);
        hv2 = std::max(pa_b, pa_a);
        hv1 = hv2;
        return;
    }
    double pb = hv1, pa = hv2;
    const double fb = criterion_value(sig, epsp, set_b.view(), pa, pb, kprop, ndim);
    const double fa = criterion_value(sig, epsp, set_a.view(), pa, pb, kprop, ndim);
    if (fb > 0.0 || fa > 0.0) {
        duvu.exceeded = 1;
        // Equal values of two different records: the corner where both
        // surfaces are active, which the law does not treat.  Two equal
        // records are one surface.
        if (fb == fa && !(vprop(5) == vprop(6) && vprop(7) == vprop(8))) msgerr("CSTEF2", 511, 1, 9999);
        // The record of the larger value is returned as procedure 0 returns
        // its criteria, its plastic strain (DLAM/2G) DG with the group's 2G,
        // the scale of the multiplier and of the criterion's hardening of pc
        // by the plastic volume change, in passes bounded by NITER (none
        // when NITER is 0); a step in parts takes at each part the record
        // of the larger value there.
        FView<double> active = fb >= fa ? set_b.view() : set_a.view();
        Correction c{active, kprop, ndim, vprop(2) / (vprop(3) + 1.0), hv2, true, StrainRecord::accumulate, epsp};
        if (imod == 49) c.two_records = vprop;
        c.iterate = true;
        c.tol = pass_tolerance(plas);
        int32_t iplas = 0;
        if (plas.niter > 0) procedure0_return(c, start, sig, epsp, pa, pb, plas, iplas);
    }
    hv1 = pb;
    hv2 = pa;
}

FArray<double> model49_active_record(const Tensor &sig, const Tensor &epsp, FView<double> vprop, double pa, double pb,
                                     FView<int32_t> kprop, int32_t ndim) {
    FArray<double> set_b = model49_record(vprop, 'B'), set_a = model49_record(vprop, 'A');
    const double fb = criterion_value(sig, epsp, set_b.view(), pa, pb, kprop, ndim);
    const double fa = criterion_value(sig, epsp, set_a.view(), pa, pb, kprop, ndim);
    return fb >= fa ? set_b : set_a;
}

void cplasr(Tensor &sig0, Tensor &sig, Tensor &epsp, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            double &hv1, double &hv2, double &hv3, double &hv4, FView<double> ren, int32_t ndim, int32_t iopt,
            const Plas &plas, int32_t &iplas) {
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    iterate_plane_stress(ndim, inat, plas, false);
    double e = 0.0, nu = 0.0;
    tplane(vprop, e, nu, inat, imod, hv2);
    predict(sig0, sig, deps, e, nu, vprop, imod, inat, iopt, true);
    // The criterion's state is not kept between steps.
    double pa = 0.0, pb = 0.0;
    if (iopt == 4) {
        initialise_criterion(sig, epsp, vprop, pa, pb, kprop, ndim);
        hv1 = hv2 = hv3 = hv4 = 0.0;
        return;
    }
    const double f0 = criterion_value(sig, epsp, vprop, pa, pb, kprop, ndim);
    // Reinforcements along up to two directions: stress s and plastic strain
    // p of each, elastic-perfectly plastic between the compressive limit -C
    // and the tensile limit T.  They do not change SIG.
    const int32_t directions = std::min(whole(ren(1)), 2);
    for (int32_t j = 1; j <= directions; ++j) {
        const double stiffness = ndim == 2 ? vprop(8 * j + 1) : vprop(12 * j - 3);
        const double strength = ndim == 2 ? vprop(8 * j + 3) : vprop(12 * j - 1);
        const double ratio = ndim == 2 ? vprop(8 * j + 4) : vprop(12 * j);
        if (stiffness < 1e-20) continue;
        const double a = ren(3 * j - 1) * law::kDegree, b = ren(3 * j) * law::kDegree, h = ren(3 * j + 1);
        const double nx = ndim == 2 ? std::cos(a) : std::cos(b) * std::cos(a);
        const double ny = ndim == 2 ? std::sin(a) : std::cos(b) * std::sin(a);
        const double nz = ndim == 2 ? 0.0 : std::sin(b);
        const double strain = nx * nx * deps(1) + ny * ny * deps(5) + nz * nz * deps(9) + nx * ny * (deps(4) + deps(2)) +
                              nx * nz * (deps(7) + deps(3)) + ny * nz * (deps(8) + deps(6));
        const double tension = h * strength / stiffness, compression = ratio * tension;
        double &s = j == 1 ? hv1 : hv3;
        double &p = j == 1 ? hv2 : hv4;
        s += h * strain;
        if (s - tension > 0.0) {
            p += (s - tension) / h;
            s = tension;
            iplas = 1;
        }
        if (s + compression < 0.0) {
            p += (s + compression) / h;
            s = -compression;
            iplas = 1;
        }
    }
    if (f0 > 0.0) {
        Correction c{vprop, kprop, ndim, e / (1.0 + nu), hv2, false, StrainRecord::accumulate, epsp};
        c.tol = pass_tolerance(plas);
        plastic_correction(c, sig, epsp, f0, pa, pb, plas, iplas);
    }
}

bool cplas1_tangent(const Tensor &start, const Tensor &epsp0, double hv1, double hv2, const Tensor &trial,
                    FView<double> group, FView<int32_t> kprop, int32_t ndim, const Plas &plas, FView<double> d,
                    int32_t ld) {
    const int32_t imod = kprop(1), inat = problem_kind(kprop, ndim);
    // Model 49 returns with the record whose criterion is the larger at the
    // prediction, and each part of a step with the one of its own
    // prediction, as procedure 11 does.
    FArray<double> record =
        imod == 49 ? model49_active_record(trial, epsp0, group, hv2, hv1, kprop, ndim) : FArray<double>();
    FView<double> vprop = imod == 49 ? record.view() : group;
    double e = 0.0, nu = 0.0;
    tplane(vprop, e, nu, inat, imod, hv2);
    if (!(e > 0.0)) return false;
    Correction c{vprop, kprop, ndim, e / (1.0 + nu), hv2, true, StrainRecord::accumulate, epsp0};
    if (imod == 49) c.two_records = group;
    c.iterate = true;
    c.tol = 1e-12;
    c.count_outside = false;
    Plas method = plas;
    method.imet = 2;
    // The hardening state a return ends at (kappa of models 21 to 23).
    double pa_end = hv2;
    const auto returned = [&](const Tensor &prediction) {
        Tensor sig = prediction, epsp = epsp0;
        double pb = hv1, pa = hv2;
        int32_t iplas = 0;
        procedure0_return(c, start, sig, epsp, pa, pb, method, iplas);
        pa_end = pa;
        return sig;
    };
    // The components of the element's vectors: (row, column) of each.
    static constexpr int32_t k3d[6][2] = {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {2, 3}, {1, 3}};
    static constexpr int32_t k2d[4][2] = {{1, 1}, {2, 2}, {1, 2}, {3, 3}};
    const auto component = [&](int32_t k) { return ndim == 3 ? k3d[k] : k2d[k]; };
    // A strain step small against the step's own (its prediction's change
    // over E) that moves each return far more than the round-off the
    // returns are iterated to.
    const Tensor change = combine(1.0, trial, -1.0, start);
    const double scale = std::max(std::sqrt(contract(change, change)), 1e-6 * std::sqrt(contract(trial, trial)));
    const double h = 1e-7 * scale / e;
    if (!(h > 0.0) || !std::isfinite(h)) return false;
    // The laws closed on the pressure axis harden with the norm of the
    // deviatoric plastic strain, whose slope has a kink on the axis: the
    // one-sided differences took it into the tangent as a normal stress for
    // a shear and a bulk stiffness off the return's, and the iterations of
    // a large isotropic increment circled.  Differences on both sides leave
    // out the part of the return that is even in the step.
    const bool central = closed_on_the_pressure_axis(imod);
    const Tensor base = central ? Tensor{} : returned(trial);
    const auto unit_strain = [&](int32_t j) {
        Tensor unit;
        const int32_t r = component(j)[0], q = component(j)[1];
        // A shear column is that of the engineering strain 2 eps_rq.
        unit(r, q) = r == q ? 1.0 : 0.5;
        unit(q, r) = unit(r, q);
        return unit;
    };
    // A return that ended on an edge of the Mohr-Coulomb faces of models 21
    // to 23 holds both faces: a strain that shifts the flow from one face
    // to the other leaves its stress where it is (the two lateral stresses
    // of a cube free sideways, sigma_zz and sigma_yy met on a confined
    // one), and the derivative of the return has no stiffness along it.
    // Newton's corrections along it were the round-off of the residual over
    // the round-off of a pivot (a lateral displacement of 5e6 from an
    // increment of 1e-3; the cube's two sides parted, 0.0749 and 0.0709).
    // The tangent there is the surface's own with the mean of the two
    // faces' gradients: the return's for a strain that keeps the split of
    // the flow, elastic for one that changes it.
    if (cohesion_hardening(imod)) {
        Tensor df, dg;
        double hardening = 0.0;
        if (crit21_edge(base, vprop, pa_end, kprop, df, dg, hardening)) {
            for (int32_t j = 0; j < ld; ++j) {
                const Tensor push = elastic_stress(unit_strain(j), e, nu, vprop, imod, inat);
                for (int32_t i = 0; i < ld; ++i) d(1 + i + ld * j) = push(component(i)[0], component(i)[1]);
            }
            const double two_g = e / (1.0 + nu), lame = e * nu / ((1.0 + nu) * (1.0 - 2.0 * nu));
            elastoplastic_tangent(d, ld, two_g, lame, df, dg, hardening);
            for (int32_t k = 1; k <= ld * ld; ++k)
                if (!std::isfinite(d(k))) return false;
            return true;
        }
    }
    for (int32_t j = 0; j < ld; ++j) {
        const Tensor push = elastic_stress(unit_strain(j), e, nu, vprop, imod, inat);
        const Tensor moved = returned(combine(1.0, trial, h, push));
        const Tensor back = central ? returned(combine(1.0, trial, -h, push)) : base;
        for (int32_t i = 0; i < ld; ++i) {
            const int32_t a = component(i)[0], b = component(i)[1];
            const double v = (moved(a, b) - back(a, b)) / (central ? 2.0 * h : h);
            if (!std::isfinite(v)) return false;
            d(1 + i + ld * j) = v;
        }
    }
    return true;
}

StepParts step_parts(const Tensor &start, const Tensor &prediction, int32_t least, int32_t most) {
    StepParts parts;
    const Tensor change = combine(1.0, prediction, -1.0, start);
    const double size = std::sqrt(contract(change, change));
    const double reference =
        std::max(std::sqrt(contract(start, start)), 1e-3 * std::sqrt(contract(prediction, prediction)));
    least = std::max(least, 1);
    most = std::max(most, least);
    if (!(size > 0.0) || !(reference > 0.0) || !std::isfinite(size)) {
        parts.count = least;
        parts.share = parts.last = 1.0 / least;
        return parts;
    }
    // The part's share: a twentieth of the reference, within 1/most and
    // 1/least of the step.
    const double share = std::min(std::max(0.05 * reference / size, 1.0 / most), 1.0 / least);
    // Whole parts within the round-off of the division, then what is left.
    const double whole = std::floor(1.0 / share * (1.0 + 1e-12));
    const double left = 1.0 - whole * share;
    parts.share = share;
    if (left > 1e-12) {
        parts.count = static_cast<int32_t>(whole) + 1;
        parts.last = left;
    } else {
        parts.count = static_cast<int32_t>(whole);
        // The last whole part ends at the prediction itself.
        parts.last = 1.0 - (whole - 1.0) * share;
    }
    return parts;
}

int32_t procedure_code(int32_t imod) {
    // Material models 1 to 100.
    static constexpr int8_t kCode[100] = {
        0, 0, 0,  0,  0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0, 1, 0, 0, 0, 0, // 1-20
        0, 0, 0,  0,  0, 0, 0, 1, 0, 0,  1,  1,  1,  0,  0, 1, 0, 0, 0, 0, // 21-40
        0, 0, 12, 10, 0, 0, 0, 0, 11, 0, 8,  8,  8,  0,  0, 0, 0, 0, 0, 9, // 41-60
        9, 0, 0,  0,  0, 0, 0, 0, 0,  0, 0,  0,  0,  0,  0, 2, 2, 2, 2, 6, // 61-80
        7, 7, 5,  2,  2, 2, 2, 5, 8,  3, 3,  3,  4,  9,  3, 4, 3, 3, 3, 5, // 81-100
    };
    return imod >= 1 && imod <= 100 ? kCode[imod - 1] : -1;
}

void integrate_point(int32_t code, GaussPoint &p, FView<double> vprop, FView<int32_t> kprop, int32_t ndim,
                     int32_t iopt, const Rgdt &rgdt, const Plas &plas, int32_t &iplas) {
    if (code != 0) iplas = 1;
    switch (code) {
    case 0: cplas1(p.sig0, p.sig, p.epsp, p.deps, vprop, kprop, p.hv1, p.hv2, ndim, iopt, rgdt, plas, iplas); return;
    case 1:
        cplas2(p.sig0, p.sig, p.epsp, p.deps, vprop, kprop, p.hv1, p.hv2, p.hv3, p.hv4, ndim, iopt, p.kinematic);
        return;
    case 2: elnoli(p.sig0, p.sig, p.deps, vprop, kprop, ndim, iopt, noli.nsub); return;
    case 3: cnoli1(p.sig0, p.sig, p.epsp, p.deps, vprop, kprop, p.hv1, p.hv2, ndim, iopt, plas); return;
    case 4: cnoli2(p.sig0, p.sig, p.epsp, p.deps, vprop, kprop, p.hv1, p.hv2, p.hv3, p.hv4, ndim, iopt); return;
    case 5: elasni(p.sig0, p.sig, p.epsp, p.deps, vprop, kprop, ndim, iopt); return;
    case 6: elasmo(p.sig0, p.sig, p.deps, vprop, kprop, p.hv1, ndim, iopt); return;
    case 7: cdunca(p.sig0, p.sig, p.epsp, p.deps, vprop, kprop, p.hv1, p.hv2, p.hv3, p.hv4, ndim, iopt); return;
    case 8: increm(); return;
    case 9: return; // models 60, 61 and 94: no procedure
    case 10:
        cplas0(p.sig0, p.sig, p.epsp, p.deps, p.epst, vprop, kprop, p.hv1, p.hv2, p.hv3, p.hv4, ndim, iopt, plas, iplas);
        return;
    case 11: cstef2(p.sig0, p.sig, p.epsp, p.deps, vprop, kprop, p.hv1, p.hv2, ndim, iopt, plas); return;
    case 12:
        cplasr(p.sig0, p.sig, p.epsp, p.deps, vprop, kprop, p.hv1, p.hv2, p.hv3, p.hv4, p.ren.view(), ndim, iopt, plas,
               iplas);
        return;
    default: ervali("CTMCNL", "KM", code);
    }
}

} // namespace voran
