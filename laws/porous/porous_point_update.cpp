// Point update of the one-fluid porous models (families 45 and 46): the
// incremental laws of linearised thermo-poroelasticity from a reference
// state to the current iterate, corrected by the criterion of the model.
//
// Elastic trial, with deps = eps - eps_r, dp = p - p_r, dtheta = theta -
// theta_r and dev = tr deps:
//   sig_t = sig_r + 2G deps + (lambda dev - b dp - a0 dtheta) I
//   m_t   = m_r + dp/M + b dev - 3am dtheta
//   s_t   = s_r + c dtheta + a0 dev - 3am dp
// A plastic step subtracts the stress of deps_p = Lambda N_G/(2G) and moves
// m and s by the flows of the criterion (Lambda is 2G times the plastic
// multiplier, see critmp).
//
// Plane stress (d = 2, INAT 3): the out-of-plane strain change is not given
// by the element; it is the one that leaves sigma_zz at 0 after the update,
// and the fluid mass and entropy take it in through tr deps.
#include "laws/porous/porous_media.hpp"

#include "laws/classical/criterion_support.hpp"
#include "laws/classical/gauss_point.hpp"
#include "kernel/stop.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

namespace voran {
using law::trace;

namespace {

struct Coefficients {
    double g2 = 0.0, lambda = 0.0, inverse_m = 0.0, biot = 0.0, heat = 0.0, a0 = 0.0, am3 = 0.0;
};

// The point's coefficients at (eps, p, theta) with the stress sig and the
// hardening pair h (read by the heat of model 43).
Coefficients coefficients(FView<double> vprop, FView<int32_t> kprop, const Tensor &eps, double p, double theta,
                          const Tensor &sig, FView<double> h, int32_t d) {
    Coefficients c;
    double e = 0.0, nu = 0.0;
    eladnl(e, nu, vprop, kprop, eps, p, theta, sig, d);
    c.g2 = e / (1.0 + nu);
    c.lambda = c.g2 * nu / (1.0 - 2.0 * nu);
    mobinl(c.inverse_m, vprop, kprop, eps, p, theta, d);
    cobinl(c.biot, vprop, kprop, eps, p, theta, d);
    chvnl(c.heat, vprop, kprop, eps, p, theta, sig, h, d);
    chldnl(c.a0, vprop, kprop, eps, p, theta, sig, d);
    chlpnl(c.am3, vprop, kprop, eps, p, theta, d);
    return c;
}

Tensor difference(const Tensor &a, const Tensor &b) {
    Tensor r;
    for (int32_t i = 1; i <= 9; ++i) r(i) = a(i) - b(i);
    return r;
}

Tensor apply(const Mat9 &c, const Tensor &t) {
    Tensor r;
    for (int32_t a = 1; a <= 9; ++a)
        for (int32_t b = 1; b <= 9; ++b) r(a) += c(a, b) * t(b);
    return r;
}

struct Trial {
    Tensor sig;
    double m = 0.0, s = 0.0;
};

// Isotropic elastic trial from (sig_r, m_r, s_r) over (deps, dp, dtheta).
Trial isotropic_trial(const Coefficients &c, const Tensor &sig_r, double m_r, double s_r, const Tensor &deps,
                      double dp, double dtheta) {
    Trial t;
    const double dev = trace(deps);
    for (int32_t i = 1; i <= 9; ++i) t.sig(i) = sig_r(i) + c.g2 * deps(i);
    const double iso = c.lambda * dev - c.biot * dp - c.a0 * dtheta;
    for (int32_t i = 1; i <= 3; ++i) t.sig(i, i) += iso;
    t.m = m_r + dp * c.inverse_m + c.biot * dev - c.am3 * dtheta;
    t.s = s_r + c.heat * dtheta + c.a0 * dev - c.am3 * dp;
    return t;
}

void copy_pair(FView<double> to, FView<double> from) {
    to(1) = from(1);
    to(2) = from(2);
}

// Outputs of an elastic step: the trial state and the reference plastic
// quantities.
void keep_reference(const Trial &t, Tensor &sig, double &m, double &s, const Tensor &epsp_r, double mp_r, double sp_r,
                    Tensor &epsp, double &mp, double &sp, FView<double> h_r, FView<double> z_r, FView<double> h,
                    FView<double> z) {
    sig = t.sig;
    m = t.m;
    s = t.s;
    epsp = epsp_r;
    mp = mp_r;
    sp = sp_r;
    copy_pair(h, h_r);
    copy_pair(z, z_r);
}

// Correction of a plastic step by 2G and lambda: deps_p = Lambda N_G/(2G).
void correct_isotropic(const Coefficients &c, const Trial &t, const PorousFlow &flow, Tensor &sig, double &m,
                       double &s, const Tensor &epsp_r, double mp_r, double sp_r, Tensor &epsp, double &mp,
                       double &sp, FView<double> z_r, FView<double> z) {
    Tensor depsp;
    for (int32_t i = 1; i <= 9; ++i) depsp(i) = flow.lambda * flow.ng(i) / c.g2;
    const double dv = trace(depsp);
    for (int32_t i = 1; i <= 9; ++i) sig(i) = t.sig(i) - c.g2 * depsp(i);
    for (int32_t i = 1; i <= 3; ++i) sig(i, i) -= c.lambda * dv;
    const double dm = flow.lambda * flow.beta_ng / c.g2, ds = flow.lambda * flow.entropy / c.g2;
    m = t.m + dm - c.biot * dv;
    s = t.s + ds - c.a0 * dv;
    for (int32_t i = 1; i <= 9; ++i) epsp(i) = epsp_r(i) + depsp(i);
    mp = mp_r + dm;
    sp = sp_r + ds;
    z(1) = z_r(1) + dv;
}

bool plane_stress(FView<int32_t> kprop, int32_t d) { return d == 2 && kprop(2) == 3; }

// The classical criteria (models 10 to 50 but the porous Cam-Clay returns
// 18, 49 and 43) return in one linearised pass, which leaves the stress off
// the surface when the gradients or the hardening move within the step: the
// law's state is that of passes repeated from the corrected state, each a
// return of the criterion with the plastic strain and hardening reached,
// until the yield value falls to kPassClosure of the trial's.  The Cam-Clay
// returns close in one pass; the viscoplastic models (61 to 75) keep an
// overstress by design.
bool returns_by_passes(FView<int32_t> kprop) {
    const int32_t imod = kprop(1);
    return imod >= 10 && imod <= 50 && imod != 18 && imod != 43 && imod != 49;
}
constexpr int32_t kMaxPasses = 200;
constexpr double kPassClosure = 1e-10;

// The classical critical-state and cap laws (Nova 1982 and 1987, 17 and
// 38; the cap model 30), whose surface is closed on the pressure axis: the
// normal turns along a step and the hardening follows the plastic strain
// of the whole path, so that one return from a prediction far outside
// flows along the normal there and hardens past the stress it reaches.
// Their step goes in parts of its elastic prediction, each returned in
// turn: parts of a twentieth of the stress the step starts from, at most
// 100 (step_parts).  So does model 49 of two different records, whose
// active record is the one of the larger value at each part's prediction:
// at the whole step's, far outside and past pc, the larger M has the larger
// value, and the step would harden with the wrong record.
bool in_parts(FView<int32_t> kprop, FView<double> vprop, int32_t d) {
    const int32_t imod = kprop(1);
    if (imod == 49) {
        const int32_t first = d == 2 ? 17 : 23;
        return vprop(first + 1) != vprop(first + 2) || vprop(first + 3) != vprop(first + 4);
    }
    return imod == 17 || imod == 30 || imod == 38;
}
constexpr int32_t kMostParts = 100;

// The out-of-plane strain change that makes the elastic trial's sigma_zz 0.
double elastic_zz(const Coefficients &c, const Tensor &sig_r, const Tensor &deps, double dp, double dtheta) {
    return -(sig_r(3, 3) + c.lambda * (deps(1, 1) + deps(2, 2)) - c.biot * dp - c.a0 * dtheta) / (c.lambda + c.g2);
}

double largest_entry(const Tensor &t) {
    double r = 0.0;
    for (int32_t i = 1; i <= 9; ++i) r = std::max(r, std::abs(t(i)));
    return r;
}

// Root of sigma_zz(e) = 0 over the out-of-plane strain change e of a
// plane-stress point, from the elastic root e0 whose sigma_zz0 is given:
// secant steps, the first with the elastic slope lambda + 2G, each kept
// inside the bracket that the signs met so far give (halving it otherwise).
// sigma_zz(e) is the update at e and returns the stress it leaves.
// Closed when |sigma_zz| is 1e-12 of the largest stress of the update or
// of the reference, or when the step reaches the rounding of e.
template <class Update>
void solve_out_of_plane(const char *routine, const Coefficients &c, const Tensor &sig_r, double e0, double zz0,
                        const Tensor &sig0, Update &&sigma_zz) {
    constexpr int32_t kMaxUpdates = 60;
    constexpr double kTolerance = 1e-12;
    const double elastic_slope = c.lambda + c.g2, reference = largest_entry(sig_r);
    const auto closed = [&](double zz, const Tensor &sig) {
        return std::abs(zz) <= kTolerance * std::max(largest_entry(sig), reference);
    };
    bool have_low = false, have_high = false;
    double low = 0.0, high = 0.0; // sigma_zz < 0 at low, > 0 at high
    const auto bracket = [&](double e, double zz) {
        if (zz < 0.0) low = e, have_low = true;
        else high = e, have_high = true;
    };
    if (closed(zz0, sig0)) return;
    bracket(e0, zz0);
    double e_prev = e0, zz_prev = zz0, e = e0 - zz0 / elastic_slope;
    for (int32_t n = 1;; ++n) {
        Tensor sig;
        const double zz = sigma_zz(e, sig);
        if (closed(zz, sig)) return;
        bracket(e, zz);
        const double slope = (zz - zz_prev) / (e - e_prev);
        double next = e - zz / (slope > 0.0 && std::isfinite(slope) ? slope : elastic_slope);
        if (have_low && have_high && !(next > std::min(low, high) && next < std::max(low, high)))
            next = 0.5 * (low + high);
        // The step has shrunk to the rounding of e: nothing closer.
        if (std::abs(next - e) <= 4.0 * std::numeric_limits<double>::epsilon() * std::abs(e)) return;
        if (n >= kMaxUpdates) stop_with_text(std::string("PAS DE CONV : CONTRAINTES PLANES (") + routine + ")");
        e_prev = e;
        zz_prev = zz;
        e = next;
    }
}

} // namespace

void mpenl1(const Tensor &sig_r, double p_r, double theta_r, Tensor &sig, double p, double theta, const Tensor &eps_r,
            double m_r, double s_r, const Tensor &eps, double &m, double &s, FView<double> vprop, FView<int32_t> kprop,
            int32_t d, int32_t mode, double *zz_change) {
    if (mode == 4) return;
    FArray<double> none(2);
    Coefficients c = coefficients(vprop, kprop, eps, p, theta, sig, none.view(), d);
    Tensor deps = difference(eps, eps_r);
    // Plane stress (INAT 3): the out-of-plane strain is the one that keeps
    // sigma_zz at 0; the fluid mass and entropy take it in.
    if (plane_stress(kprop, d)) {
        deps(3, 3) = elastic_zz(c, sig_r, deps, p - p_r, theta - theta_r);
        if (zz_change != nullptr) *zz_change = deps(3, 3);
        // The porosity of 1/M takes in the whole strain across the plate:
        // the reference's and its change, measured from the initial state
        // with the moduli of every step.
        Tensor full = eps;
        full(3, 3) = eps_r(3, 3) + deps(3, 3);
        mobinl(c.inverse_m, vprop, kprop, full, p, theta, d);
    }
    const Trial t = isotropic_trial(c, sig_r, m_r, s_r, deps, p - p_r, theta - theta_r);
    sig = t.sig;
    m = t.m;
    s = t.s;
}

void mppla1(const Tensor &sig_r, double p_r, double theta_r, Tensor &sig, double p, double theta, const Tensor &eps_r,
            double m_r, double s_r, const Tensor &epsp_r, double mp_r, double sp_r, const Tensor &eps, double &m,
            double &s, Tensor &epsp, double &mp, double &sp, FView<double> vprop, FView<int32_t> kprop,
            FView<double> h_r, FView<double> z_r, FView<double> h, FView<double> z, int32_t d, int32_t mode) {
    PorousFlow flow;
    if (mode == 4) {
        critmp(sig, h, epsp_r, flow, vprop, sig, eps, p, theta, kprop, d, 4);
        return;
    }
    const Tensor current = sig;
    const Coefficients c = coefficients(vprop, kprop, eps, p, theta, current, h, d);
    const bool passes = returns_by_passes(kprop);
    const auto criterion = [&](const Tensor &at, FView<double> pair, const Tensor &plastic, PorousFlow &out,
                               int32_t how) {
        critmp(at, pair, plastic, out, vprop, current, eps, p, theta, kprop, d, how);
    };
    // The return of the trial t from the plastic values held in the outputs
    // (epsp, mp, sp, the pairs h_t and z): false when t is inside the
    // surface, the outputs then taking t's stress, mass and entropy.
    const auto return_trial = [&](const Trial &t, FView<double> h_t) {
        criterion(t.sig, h_t, epsp, flow, 0);
        if (flow.f <= 0.0) {
            sig = t.sig;
            m = t.m;
            s = t.s;
            return false;
        }
        const double f_trial = flow.f;
        criterion(t.sig, h_t, epsp, flow, kCriterionReturn);
        correct_isotropic(c, t, flow, sig, m, s, epsp, mp, sp, epsp, mp, sp, z, z);
        for (int32_t pass = 2; passes && pass <= kMaxPasses; ++pass) {
            std::array<double, 2> hv{h_t(1), h_t(2)};
            PorousFlow next;
            criterion(sig, FView<double>(hv.data(), 2), epsp, next, 0);
            if (!(next.f > kPassClosure * f_trial)) break;
            criterion(sig, h_t, epsp, next, 1);
            if (!(next.lambda > 0.0)) break;
            const Trial from{sig, m, s};
            correct_isotropic(c, from, next, sig, m, s, epsp, mp, sp, epsp, mp, sp, z, z);
        }
        return true;
    };
    // The update over deps from the reference state; false for an elastic
    // step.  The laws that go in parts take the elastic prediction part by
    // part, each returned from the state the one before reached.
    const auto update = [&](const Tensor &deps) {
        const double dp = p - p_r, dtheta = theta - theta_r;
        const Trial whole = isotropic_trial(c, sig_r, m_r, s_r, deps, dp, dtheta);
        const StepParts parts = in_parts(kprop, vprop, d) ? step_parts(sig_r, whole.sig, 1, kMostParts) : StepParts{};
        epsp = epsp_r;
        mp = mp_r;
        sp = sp_r;
        copy_pair(z, z_r);
        std::array<double, 2> ht{h_r(1), h_r(2)};
        FView<double> h_t(ht.data(), 2);
        bool plastic = false;
        if (parts.count == 1) {
            plastic = return_trial(whole, h_t);
        } else {
            Trial reached{sig_r, m_r, s_r};
            for (int32_t k = 1; k <= parts.count; ++k) {
                const double share = parts.of(k);
                Tensor part;
                for (int32_t i = 1; i <= 9; ++i) part(i) = share * deps(i);
                const Trial t = isotropic_trial(c, reached.sig, reached.m, reached.s, part, share * dp, share * dtheta);
                if (return_trial(t, h_t)) plastic = true;
                reached = Trial{sig, m, s};
            }
        }
        if (!plastic) keep_reference(whole, sig, m, s, epsp_r, mp_r, sp_r, epsp, mp, sp, h_r, z_r, h, z);
        else copy_pair(h, h_t);
        return plastic;
    };
    Tensor deps = difference(eps, eps_r);
    bool plastic = false;
    if (plane_stress(kprop, d)) {
        deps(3, 3) = elastic_zz(c, sig_r, deps, p - p_r, theta - theta_r);
        plastic = update(deps);
        // An elastic step at the elastic root has sigma_zz = 0 already.
        solve_out_of_plane("MPPLA1", c, sig_r, deps(3, 3), sig(3, 3), sig, [&](double e, Tensor &out) {
            deps(3, 3) = e;
            plastic = update(deps);
            out = sig;
            return sig(3, 3);
        });
    } else {
        plastic = update(deps);
    }
    if (!plastic) return;
    // The yield value of the corrected state tells how well the return
    // closed; it is evaluated on a copy so that h keeps the returned pair.
    std::array<double, 2> hc{h(1), h(2)};
    PorousFlow check;
    critmp(sig, FView<double>(hc.data(), 2), epsp, check, vprop, sig, eps, p, theta, kprop, d, 1);
    z(2) = check.f;
}

void mppla2(const Tensor &sig_r, double p_r, double theta_r, Tensor &sig, double p, double theta, const Tensor &eps_r,
            double m_r, double s_r, const Tensor &epsp_r, double mp_r, double sp_r, const Tensor &eps, double &m,
            double &s, Tensor &epsp, double &mp, double &sp, FView<double> vprop, FView<int32_t> kprop,
            FView<double> h_r, FView<double> z_r, FView<double> h, FView<double> z, int32_t d, int32_t mode) {
    PorousFlow flow;
    if (mode == 4) {
        critmp(sig, h, epsp_r, flow, vprop, sig, eps, p, theta, kprop, d, 4);
        return;
    }
    const Tensor current = sig;
    const Coefficients c = coefficients(vprop, kprop, eps, p, theta, current, h, d);
    Mat9 cc;
    cijkl(cc, vprop, kprop, eps, p, theta, current, d);
    const Tensor deps = difference(eps, eps_r);
    const double dp = p - p_r, dtheta = theta - theta_r, dev = trace(deps);
    Trial t;
    const Tensor dsig = apply(cc, deps);
    for (int32_t i = 1; i <= 9; ++i) t.sig(i) = sig_r(i) + dsig(i);
    for (int32_t i = 1; i <= 3; ++i) t.sig(i, i) -= c.biot * dp + c.a0 * dtheta;
    t.m = m_r + dp * c.inverse_m + c.biot * dev - c.am3 * dtheta;
    t.s = s_r + c.heat * dtheta + c.a0 * dev - c.am3 * dp;
    std::array<double, 2> ht{h_r(1), h_r(2)};
    FView<double> h_t(ht.data(), 2);
    critmp(t.sig, h_t, epsp_r, flow, vprop, current, eps, p, theta, kprop, d, 0);
    if (flow.f <= 0.0) {
        keep_reference(t, sig, m, s, epsp_r, mp_r, sp_r, epsp, mp, sp, h_r, z_r, h, z);
        return;
    }
    critmp(t.sig, h_t, epsp_r, flow, vprop, current, eps, p, theta, kprop, d, 1);
    Tensor depsp;
    for (int32_t i = 1; i <= 9; ++i) depsp(i) = flow.lambda * flow.ng(i);
    const double dv = trace(depsp);
    const Tensor back = apply(cc, depsp);
    for (int32_t i = 1; i <= 9; ++i) sig(i) = t.sig(i) - back(i);
    const double dm = flow.lambda * flow.beta_ng, ds = flow.lambda * flow.entropy;
    m = t.m + dm - c.biot * dv;
    s = t.s + ds - c.a0 * dv;
    for (int32_t i = 1; i <= 9; ++i) epsp(i) = epsp_r(i) + depsp(i);
    mp = mp_r + dm;
    sp = sp_r + ds;
    z(1) = z_r(1) + dv;
    z(2) = 0.0;
    copy_pair(h, h_t);
}

void mppl44(const Tensor &sig_r, double p_r, double theta_r, Tensor &sig, double p, double theta, const Tensor &eps_r,
            double m_r, double s_r, const Tensor &epsp_r, double mp_r, double sp_r, const Tensor &eps, double &m,
            double &s, Tensor &epsp, double &mp, double &sp, FView<double> vprop, FView<int32_t> kprop,
            FView<double> h_r, FView<double> z_r, FView<double> h, FView<double> z, const Tensor &deps_c,
            double dp_c, double dtheta_c, int32_t d, int32_t mode) {
    PorousFlow flow;
    if (mode == 4) {
        critmp(sig, h, epsp_r, flow, vprop, sig, eps, p, theta, kprop, d, 4);
        return;
    }
    // The state before the correction of the current iterate.
    const Tensor eps_b = difference(eps, deps_c);
    const double p_b = p - dp_c, theta_b = theta - dtheta_c;
    const Tensor current = sig;
    const Coefficients c = coefficients(vprop, kprop, eps_b, p_b, theta_b, current, h, d);

    // Was the previous iterate plastic?  Under plane stress its trial takes
    // the out-of-plane strain of a zero elastic sigma_zz.
    const bool plane = plane_stress(kprop, d);
    Tensor deps_b = difference(eps_b, eps_r);
    if (plane) deps_b(3, 3) = elastic_zz(c, sig_r, deps_b, p_b - p_r, theta_b - theta_r);
    const Trial before = isotropic_trial(c, sig_r, m_r, s_r, deps_b, p_b - p_r, theta_b - theta_r);
    std::array<double, 2> hb{h_r(1), h_r(2)};
    critmp(before.sig, FView<double>(hb.data(), 2), epsp_r, flow, vprop, current, eps, p, theta, kprop, d, 0);

    Mat9 op;
    if (flow.f > 0.0 && bfgs.iter > 1) {
        std::array<double, 2> hi{h(1), h(2)};
        PorousFlow at;
        critmp(current, FView<double>(hi.data(), 2), epsp_r, at, vprop, current, eps, p, theta, kprop, d, 1);
        ctijkl(op, at.nf, at.ng, at.hmod, vprop, kprop, eps, p, theta, current, d);
    } else {
        cijkl(op, vprop, kprop, eps, p, theta, current, d);
    }

    // Predictor from the current iterate (m, s on entry) over dc, then the
    // correction; false for an elastic step.
    const double m_c = m, s_c = s;
    const auto update = [&](const Tensor &dc) {
        Trial t;
        const Tensor dsig = apply(op, dc);
        for (int32_t i = 1; i <= 9; ++i) t.sig(i) = current(i) + dsig(i);
        for (int32_t i = 1; i <= 3; ++i) t.sig(i, i) -= c.biot * dp_c + c.a0 * dtheta_c;
        const double dev = trace(dc);
        t.m = m_c + dp_c * c.inverse_m + c.biot * dev - c.am3 * dtheta_c;
        t.s = s_c + c.heat * dtheta_c + c.a0 * dev - c.am3 * dp_c;

        std::array<double, 2> ht{h_r(1), h_r(2)};
        FView<double> h_t(ht.data(), 2);
        critmp(t.sig, h_t, epsp_r, flow, vprop, current, eps, p, theta, kprop, d, 0);
        if (flow.f <= 0.0) {
            keep_reference(t, sig, m, s, epsp_r, mp_r, sp_r, epsp, mp, sp, h_r, z_r, h, z);
            return false;
        }
        critmp(t.sig, h_t, epsp_r, flow, vprop, current, eps, p, theta, kprop, d, 1);
        correct_isotropic(c, t, flow, sig, m, s, epsp_r, mp_r, sp_r, epsp, mp, sp, z_r, z);
        z(2) = 0.0;
        copy_pair(h, h_t);
        return true;
    };
    if (!plane) {
        update(deps_c);
        return;
    }
    // Plane stress: the out-of-plane change of the correction zeroes the
    // predicted sigma_zz (the operator's zz row), then the corrected one.
    Tensor dc = deps_c;
    double zz = current(3, 3) - c.biot * dp_c - c.a0 * dtheta_c;
    dc(3, 3) = 0.0;
    for (int32_t b = 1; b <= 9; ++b) zz += op(9, b) * dc(b);
    dc(3, 3) = -zz / (op(9, 9) > 0.0 ? op(9, 9) : c.lambda + c.g2);
    update(dc);
    solve_out_of_plane("MPPL44", c, current, dc(3, 3), sig(3, 3), sig, [&](double e, Tensor &out) {
        dc(3, 3) = e;
        update(dc);
        out = sig;
        return sig(3, 3);
    });
}

} // namespace voran
