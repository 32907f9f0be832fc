// The constitutive update of a toolbox point for DUVU (cmatnl) and the
// plastic integration of its mechanisms over one strain increment (plasm1,
// and plasm1h for the H1 and H2 criteria).
//
// Stresses and strains are full 3 x 3 tensors, tension positive, tensor
// shears, in the data's units.  The point's state lives in the element's
// state vector, block by block through var000: 1 the elastic law, 2 the
// mechanisms, 4 the pore pressure of an undrained group, 5 the plastic
// indicator, 6 the damage law.
//
// Explicit integration: each sub-step makes one elastic prediction from the
// reference stress and one return; only the local loop (the iterlo flag)
// repeats the return, until the largest criterion falls below TOL times its
// value at the prediction.  Under the tangent method (IMET 2) the return
// always runs to the surface, and a prediction beyond it is split into its
// elastic part and plastic sub-steps, each returned in turn.
#include "laws/toolbox/plasticity.hpp"

#include "kernel/stop.hpp"
#include "laws/damage/damage_laws.hpp"
#include "laws/toolbox/hardening.hpp"
#include "laws/toolbox/plastic_returns.hpp"
#include "laws/toolbox/toolbox.hpp"
#include "laws/toolbox/yield_functions.hpp"
#include "records/kernel.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

// The problem kind of the criteria: INAT in 2D, 4 in 3D.
int32_t problem_kind(FView<int32_t> kprop, int32_t ndim) { return ndim == 2 ? kprop(2) : ndim == 3 ? 4 : 0; }

struct Procedure {
    bool h_criteria = false; // plasm1h
};

void read_state(FView<int32_t> kprop, FView<double> state, int32_t ipg, Mechanisms &m, int32_t k) {
    int32_t ioff = 0;
    var000(kprop, FView<double>(), state, ipg, m.v(k), 2, k, ioff, 0);
}

void write_state(FView<int32_t> kprop, FView<double> state, int32_t ipg, Mechanisms &m, int32_t k) {
    int32_t ioff = 0;
    var000(kprop, FView<double>(), state, ipg, m.v(k), 2, k, ioff, 1);
}

void extract(FView<int32_t> kprop, FView<double> vprop, Mechanisms &m) {
    for (int32_t k = 1; k <= 3; ++k) par000(kprop, vprop, m.c(k), m.p(k), m.h(k), 2, k);
}

double largest_criterion(const Tensor &sig, Mechanisms &m, const ReturnPoint &pt) {
    double f1 = 0.0, f2 = 0.0, f3 = 0.0, fmax = 0.0;
    crt000(sig, m.c(1), m.h(1), m.v(1), f1, m.c(2), m.h(2), m.v(2), f2, m.c(3), m.h(3), m.v(3), f3, pt.x, pt.y, pt.z,
           pt.kind, fmax);
    return fmax;
}

// Whether a trial stress whose largest criterion is above 0 lies beyond a
// surface by more than the rounding of its criterion.  A trial on the
// surface to round-off (a load that brings the points exactly to first
// yield) is elastic: its points keep one tangent, where the sign of the
// rounding would give some of them a plastic step of nothing and the
// plastic tangent.
bool beyond_a_surface(const Tensor &sig, Mechanisms &m, const ReturnPoint &pt) {
    for (int32_t k = 1; k <= 3; ++k) {
        double f = 0.0;
        Tensor n;
        gradient(sig, m.c(k), m.h(k), m.v(k), f, n, pt);
        if (f > 0.0 && f > kOnSurface * rounding_scale(sig, n, f)) return true;
    }
    return false;
}

// Whether the criteria at a returned stress are within the rounding of their
// values of 0 (or below): a local loop can bring them no closer.
bool on_the_surfaces(const Tensor &sig, Mechanisms &m, const ReturnPoint &pt) { return !beyond_a_surface(sig, m, pt); }

// The local loop of a return: the projection repeated, under the local loop
// (or the tangent method) until every criterion is on its surface; fmax0 is
// the largest criterion at the trial.  Whether it ended within the loop's
// test (exit B) rather than after one projection (exit A).
bool return_to_surface(Tensor &sig, FView<double> d, FView<double> d3, Tensor &e, const Tensor &e0, Mechanisms &m,
                       ReturnPoint &pt, FView<int32_t> kprop, FView<double> state, int32_t ipg, double fmax0,
                       bool keep_states, bool &class_known, Procedure proc) {
    double previous = fmax0;
    for (int32_t pass = 1;; ++pass) {
        for (int32_t k = 1; k <= 3; ++k)
            if (!keep_states && (proc.h_criteria || m.hardening(k) > 0)) read_state(kprop, state, ipg, m, k);
        const Tensor before = sig;
        if (proc.h_criteria)
            prj000h(sig, d, d3, e, e0, m, pt);
        else
            prj000(sig, d, e, e0, m, pt);
        const double fmax = largest_criterion(sig, m, pt);
        for (int32_t k = 1; k <= 3; ++k)
            if (!keep_states && (proc.h_criteria || m.hardening(k) > 0)) write_state(kprop, state, ipg, m, k);
        if (pt.kind == 3) {
            if (!class_known) {
                cielas(kprop, pt.ielas);
                class_known = true;
            }
            if (pt.ielas > 1 && pt.ielas != 3) stop_with_text("PB CONT. PLANES + ELAST ANISOTROPE");
            plane_stress_condense(sig, d);
        }
        // Under the tangent method the return ends on its surface: each
        // iteration integrates the whole increment from the state it
        // started from, and a state left outside would hold the plastic
        // strain of a return cut short.
        if (iterlo.pil != 1 && pt.imet != 2) return false; // exit A: one projection
        if (fmax < fmax0 * iterlo.tol || on_the_surfaces(sig, m, pt)) return true;
        // A pass that moves nothing would repeat itself for ever.
        if (before.v == sig.v && fmax == previous) return true;
        previous = fmax;
        if (pass >= kLocalPasses)
            stop_at_once({" BOUCLE LOCALE DE PLASTICITE NON CONVERGEE APRES " + std::to_string(kLocalPasses) +
                              " PASSES",
                          " GROUPE " + std::to_string(kprop(elem.ncg - 2)) + " POINT D'INTEGRATION " +
                              std::to_string(ipg)});
    }
}

// The plastic part of a stress increment, split: the stress where the
// straight path from `start` to the trial crosses the surfaces (the elastic
// part; the start itself when it lies on or beyond them) and the number of
// equal sub-steps from there to the trial, one for each share kSubStep of
// the stress at the crossing, at most kMostSubSteps.  The error of a return
// grows with its step against the surface's size, as the gradient and the
// hardening it takes at its trial move away from those along the path.
struct SubSteps {
    Tensor entry;
    int32_t count = 1;
};

constexpr double kSubStep = 0.01;
constexpr int32_t kMostSubSteps = 200;

SubSteps plastic_sub_steps(const Tensor &start, const Tensor &trial, Mechanisms &m, const ReturnPoint &pt) {
    const auto at = [&](double a) {
        Tensor t;
        for (int32_t k = 1; k <= 9; ++k) t(k) = start(k) + a * (trial(k) - start(k));
        return t;
    };
    double inside = 0.0, outside = 1.0;
    if (largest_criterion(start, m, pt) < 0.0) {
        // Bisection: the largest criterion below 0 at `inside`, above at
        // `outside`, to the rounding of the share.
        for (int32_t k = 0; k < 60 && outside - inside > 1e-15; ++k) {
            const double mid = 0.5 * (inside + outside);
            (largest_criterion(at(mid), m, pt) < 0.0 ? inside : outside) = mid;
        }
    }
    SubSteps s{at(inside), 1};
    double size = 0.0, rest = 0.0;
    for (int32_t k = 1; k <= 9; ++k) {
        size += s.entry(k) * s.entry(k);
        rest += (trial(k) - s.entry(k)) * (trial(k) - s.entry(k));
    }
    size = std::sqrt(size);
    rest = std::sqrt(rest);
    const double shares = rest / (kSubStep * size);
    s.count = !(shares < kMostSubSteps) ? kMostSubSteps : std::max<int32_t>(1, int32_t(std::ceil(shares)));
    return s;
}

void write_indicator(FView<int32_t> kprop, FView<double> state, int32_t ipg, double value) {
    std::array<double, 99> w{};
    w[0] = value;
    int32_t ioff = 0;
    var000(kprop, FView<double>(), state, ipg, FView<double>(w.data(), 99), 5, 0, ioff, 1);
}

void integrate(Tensor &sig0, Tensor &sig, Tensor &e, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
               FView<double> d, FView<double> d3, FView<double> state, double x, double y, double z, int32_t ipg,
               int32_t ndim, int32_t icod, int32_t imet, int32_t &iplas, Procedure proc) {
    ReturnPoint pt{x, y, z, problem_kind(kprop, ndim), 0, imet, icod};
    // 1. The elastic class (plasm1h takes it only where plane stress needs it).
    bool class_known = !proc.h_criteria;
    if (class_known) cielas(kprop, pt.ielas);

    // 2. The elastic predictor; in plane stress the out-of-plane stress
    // is relaxed through the zz strain of the law's own matrix.
    Tensor dsig;
    prod6(dsig, d, deps);
    const bool plane_stress = ndim == 2 && kprop(2) == 3;
    if (plane_stress) {
        if (imet == 2) iterlo.pil = 1;
        plane_stress_condense(dsig, d);
    }

    // 3. The sub-steps.
    Mechanisms m;
    const int32_t c1 = kprop(4);
    const int32_t nsub = proc.h_criteria ? 10 : c1 == 31 ? 7 : 1;
    Tensor inc;
    for (int32_t k = 1; k <= 9; ++k) inc(k) = dsig(k) / nsub;
    sig = sig0;
    if (proc.h_criteria) extract(kprop, vprop, m);
    const double volumetric = (deps(1, 1) + deps(2, 2) + deps(3, 3)) / nsub;
    const bool undrained = proc.h_criteria ? kprop(14) > 0 : kprop(14) != 0;
    // Above method 100 every pass integrates the whole increment from the
    // state at its start and only the storing pass (75) keeps the result:
    // the mechanisms' states then move in this call's copy alone, as the
    // plastic strain does, else each iteration would harden them again.
    const bool keep_states = imet > 100 && icod != 75;

    for (int32_t i = 1; i <= nsub; ++i) {
        const Tensor e0 = e;
        const Tensor start = sig;
        for (int32_t k = 1; k <= 9; ++k) sig(k) += inc(k);
        if (proc.h_criteria || (imet <= 100 && i == nsub)) sig0 = sig;
        if (!proc.h_criteria) extract(kprop, vprop, m);
        if (!keep_states || i == 1)
            for (int32_t k = 1; k <= 3; ++k) read_state(kprop, state, ipg, m, k);
        double fmax0 = largest_criterion(sig, m, pt);
        if (fmax0 > 0.0 && !beyond_a_surface(sig, m, pt)) fmax0 = 0.0;

        if (undrained) {
            // The pore pressure follows the volumetric strain: dp = -(KW/n) dev.
            std::array<double, 40> w{};
            par000(kprop, vprop, FView<double>(w.data(), 40), FView<double>(), FView<double>(), 4, 0);
            std::array<double, 99> u{};
            int32_t ioff = 0;
            var000(kprop, FView<double>(), state, ipg, FView<double>(u.data(), 99), 4, 0, ioff, 0);
            u[0] -= w[0] / w[1] * volumetric;
            var000(kprop, FView<double>(), state, ipg, FView<double>(u.data(), 99), 4, 0, ioff, 1);
        }

        bool exit_b = false;
        if (fmax0 > 0.0) {
            iplas = 1;
            // Under the tangent method every iteration integrates the whole
            // increment from its start, and one return taken over a large
            // increment flows along the gradient of its trial: the plastic
            // part is split into sub-steps, each returned to the surface.
            const SubSteps split = imet == 2 && !proc.h_criteria && nsub == 1
                                       ? plastic_sub_steps(start, sig, m, pt)
                                       : SubSteps{sig, 1};
            Tensor part;
            for (int32_t k = 1; k <= 9; ++k) part(k) = (sig(k) - split.entry(k)) / split.count;
            if (split.count > 1) sig = split.entry;
            for (int32_t j = 1; j <= split.count; ++j) {
                double trial = fmax0;
                if (split.count > 1) {
                    for (int32_t k = 1; k <= 9; ++k) sig(k) += part(k);
                    trial = largest_criterion(sig, m, pt);
                    if (trial <= 0.0 || !beyond_a_surface(sig, m, pt)) continue;
                }
                exit_b = return_to_surface(sig, d, d3, e, e0, m, pt, kprop, state, ipg, trial, keep_states,
                                           class_known, proc) ||
                         exit_b;
            }
        }
        if (exit_b) {
            if (imet == 2) write_indicator(kprop, state, ipg, 1.0);
        } else if (imet <= 100) {
            if (imet == 2 && fmax0 > 0.0) write_indicator(kprop, state, ipg, 1.0);
        } else if (icod == 75) {
            sig0 = sig;
        }
    }
    if (!proc.h_criteria && imet <= 100 && nsub > 1) sig0 = sig;
}

} // namespace

void plasm1(Tensor &sig0, Tensor &sig, Tensor &e, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
            FView<double> d, FView<double> state, double x, double y, double z, int32_t ipg, int32_t ndim,
            int32_t icod, int32_t imet, int32_t &iplas) {
    integrate(sig0, sig, e, deps, vprop, kprop, d, d, state, x, y, z, ipg, ndim, icod, imet, iplas, Procedure{false});
}

void plasm1h(Tensor &sig0, Tensor &sig, Tensor &e, const Tensor &deps, FView<double> vprop, FView<int32_t> kprop,
             FView<double> d, FView<double> d3, FView<double> state, double x, double y, double z, int32_t ipg,
             int32_t ndim, int32_t icod, int32_t imet, int32_t &iplas) {
    integrate(sig0, sig, e, deps, vprop, kprop, d, d3, state, x, y, z, ipg, ndim, icod, imet, iplas, Procedure{true});
}

void cmatnl(Tensor &sig0, Tensor &sig, Tensor &t2, const Tensor &deps, const Tensor &eps, FView<double> vcore,
            FView<double> vn, FView<double> vprop, FView<int32_t> kprop, FView<double> state, double measure,
            int32_t ipg, int32_t nnel, int32_t ndim, int32_t kpass, int32_t icod, int32_t imet, int32_t iter,
            int32_t &incr, int32_t &nonlinear) {
    std::array<double, 99> buffer{};
    const FView<double> w(buffer.data(), 99);
    double x = 0.0, y = 0.0, z = 0.0;
    calxyz(vcore, vn, (ipg - 1) * nnel, x, y, z, ndim, nnel);
    int32_t damage = 0, h_route = 0;
    ciendo(kprop, damage);
    ciplasinc(kprop, h_route);
    int32_t ioff = 0;

    if (kpass == 4) {
        // The start of an increment: current elastic moduli, start values of
        // the hardening state, damage thresholds, plastic indicator.
        var000(kprop, FView<double>(), state, ipg, w, 1, 0, ioff, 0);
        acm000(sig, vprop, kprop, w);
        var000(kprop, FView<double>(), state, ipg, w, 1, 0, ioff, 1);
        // VUDI keeps the counters of no increment loop: its mechanisms start
        // at the initial time only.  The load-increase search of DUVU starts
        // them again at every increment.
        const bool vudi = modex.keyword == "VUDI";
        const bool initial_time = dynir.time == dynir.t0;
        if (vudi && initial_time && incr <= 1) incr = 1;
        const int32_t search = modex.keyword == "DUVU" ? fsec.mode : 0;
        for (int32_t k = 1; k <= 3; ++k) {
            if (kprop(3 * k + 1) == 0) continue;
            const bool start = vudi ? initial_time : incr == 1 || search == 2;
            if (!start) continue;
            var000(kprop, FView<double>(), state, ipg, w, 2, k, ioff, 0);
            inp000(sig, t2, vprop, kprop, x, y, z, w, ndim, k, kpass);
            var000(kprop, FView<double>(), state, ipg, w, 2, k, ioff, 1);
        }
        if (damage == 1 || damage == 2) {
            var000(kprop, FView<double>(), state, ipg, w, 6, 0, ioff, 0);
            ine000(sig, t2, eps, vcore, vprop, kprop, w, ndim, nnel, kpass, measure);
            var000(kprop, FView<double>(), state, ipg, w, 6, 0, ioff, 1);
        }
        if (imet == 2 && iter == 1) write_indicator(kprop, state, ipg, 0.0);
        return;
    }

    std::array<double, 36> d{}, d3{};
    el0102(vprop, FView<double>(d.data(), 36), kprop, state, ipg, x, y, z, 2, ndim);
    if (damage == 1 || damage == 2) {
        const Rgdt operation{icod, nnel, 0};
        Plas method = plas;
        method.imet = imet;
        if (damage == 1)
            endom1(sig0, sig, deps, eps, vprop, kprop, FView<double>(d.data(), 36), state, x, y, z, ipg, ndim,
                   operation, method, nonlinear);
        else
            endom2(sig0, sig, deps, eps, vprop, kprop, FView<double>(d.data(), 36), state, x, y, z, ipg, ndim,
                   operation, method, nonlinear);
        return;
    }
    if (h_route == 1) {
        el0102(vprop, FView<double>(d3.data(), 36), kprop, state, ipg, x, y, z, 3, ndim);
        plasm1h(sig0, sig, t2, deps, vprop, kprop, FView<double>(d.data(), 36), FView<double>(d3.data(), 36), state, x,
                y, z, ipg, ndim, icod, imet, nonlinear);
    } else {
        plasm1(sig0, sig, t2, deps, vprop, kprop, FView<double>(d.data(), 36), state, x, y, z, ipg, ndim, icod, imet,
               nonlinear);
    }
}

} // namespace voran
