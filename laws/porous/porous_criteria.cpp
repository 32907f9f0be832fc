// Plasticity criteria of the porous models of families 45 and 46: the
// dispatcher critmp on the effective stress sig + beta p I, and the returns
// of the porous models: modified Cam-Clay (18), Cam-Clay with thermal
// hardening (43), viscoplastic Von Mises and Drucker-Prager of Perzyna type
// (61, 63) and viscoplastic modified Cam-Clay (68 and above).
//
// Tensors are 3 x 3 by columns, stresses positive in tension; the mean
// stress sm = tr(sig)/3, q = sqrt(3 J2).  The criterion vector c holds the
// density, E, nu and then the criterion's reals c1, c2, ... at words 4
// onward.  The multiplier returned is 2G times the plastic multiplier: the
// plastic strain increment is Lambda N_G/(2G).  Modes: 0 evaluate F, 1
// evaluate and return to the surface, 4 initialise the hardening pair h.
#include "laws/porous/porous_media.hpp"

#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/families.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace voran {

namespace {

struct Invariants {
    double sqrt_j2 = 0.0, sm = 0.0, q = 0.0;
    Tensor s; // deviator
};

Invariants invariants_of(const Tensor &sig) {
    Invariants r;
    double i2 = 0.0, i3 = 0.0;
    invari(r.sqrt_j2, r.sm, i2, i3, sig);
    r.q = std::sqrt(3.0) * r.sqrt_j2;
    r.s = sig;
    for (int32_t i = 1; i <= 3; ++i) r.s(i, i) -= r.sm;
    return r;
}

double trace(const Tensor &t) { return t(1, 1) + t(2, 2) + t(3, 3); }

// Preconsolidation of the ellipse through the current stress, enlarged by
// |c|: p_s + q^2/(M^2 p_s) - c with p_s = -sm.
double ellipse_through(const Invariants &v, double m, double c, const char *routine) {
    const double ps = -v.sm;
    // Without deviator the ellipse passes through ps itself (at zero stress
    // q^2/ps has the limit 0 along the axis).
    if (v.q == 0.0) return ps - c;
    // No ellipse of the model passes through a sheared stress without
    // compression: the start pc has no value there.
    if (!(ps > 0.0)) {
        print_empty_line();
        print_message(" **** PC0 <= 0 : pc initial de l'ellipse passant par la contrainte du point / initial pc of "
                      "the ellipse through the point's stress ****");
        refuse_real_value(routine, "PS", ps);
    }
    return ps + v.q * v.q / (m * m * ps) - c;
}

// The modified Cam-Clay return shared by models 18 and 43: pc the
// preconsolidation of the surface, cc the hardening exponent of
// pc = pc0 exp(-cc tr eps_p).  Gives F, Lambda, N_F = N_G and the new pc.
//
// Both Newton loops are closed to the rounding of their terms: the
// hardening equation to 1e-12 pc and the yield function to 1e-12 pc^2.
// A looser closure (1e-4 pc on pcn) leaves pc off the hardening law by up
// to that much at every plastic step; the steps add the errors up, so the
// smaller the steps the further the volume change drifts from the law, and
// an equilibrium iteration whose corrections fall below that noise never
// settles.
constexpr int32_t kUpdates = 50;
constexpr double kYieldClosure = 1e-12, kHardeningClosure = 1e-12;

void cam_clay_return(const Invariants &v, double m, double cc, double e, double nu, double pc, double &f,
                     double &lambda, Tensor &nf, Tensor &ng, double &pc_new, double &hmod, const char *routine) {
    f = (pc + v.sm) * v.sm + (v.q / m) * (v.q / m);
    const double g2 = e / (1.0 + nu), g = g2 / 2.0;
    const double k = (nu / (1.0 - 2.0 * nu) + 1.0 / 3.0) * g2;
    const double m2 = m * m;
    lambda = 0.0;
    double dl = 0.0, sm = v.sm, qc = v.q, pcn = pc;
    if (f > 0.0) {
        double fc = f;
        bool converged = false;
        for (int32_t update = 1; update <= kUpdates; ++update) {
            if (std::abs(fc) <= kYieldClosure * pc * pc) {
                converged = true;
                break;
            }
            const double dd = 2.0 * sm + pcn;
            const double ep = (2.0 * k + pcn * cc) * dl + 1.0;
            dl -= fc / (-k * dd * dd / ep - 2.0 * qc * qc / (m2 * (m2 / (6.0 * g) + dl)) - dd * pcn * cc * sm / ep);
            lambda = g2 * dl;
            // pcn = pc exp(-cc dl (2 sm + pcn)/(1 + 2K dl)) by Newton.
            const double hh = cc * dl / (1.0 + 2.0 * k * dl);
            bool solved = false;
            for (int32_t inner = 1; inner <= kUpdates; ++inner) {
                const double gx = pc * std::exp(-(2.0 * v.sm + pcn) * hh) - pcn;
                if (std::abs(gx) <= kHardeningClosure * pc) {
                    solved = true;
                    break;
                }
                pcn -= gx / (-(pcn + gx) * hh - 1.0);
            }
            if (!solved) {
                const double gx = pc * std::exp(-(2.0 * v.sm + pcn) * hh) - pcn;
                if (!(std::abs(gx) <= kHardeningClosure * pc))
                    stop_with_text(std::string("PAS DE CONV : BCLE PROJECTION (") + routine + ")");
            }
            sm = (v.sm - k * dl * pcn) / (1.0 + 2.0 * k * dl);
            qc = v.q / (1.0 + 6.0 * g * dl / m2);
            fc = (pcn + sm) * sm + (qc / m) * (qc / m);
        }
        if (!converged) stop_with_text(std::string("PAS DE CONV : BCLE ECOULEMENT (") + routine + ")");
    }
    const double w = 1.0 / (m2 + 3.0 * lambda);
    const double iso = (2.0 * sm + pcn) / 3.0;
    for (int32_t i = 1; i <= 9; ++i) nf(i) = 3.0 * w * v.s(i);
    for (int32_t i = 1; i <= 3; ++i) nf(i, i) += iso;
    ng = nf;
    pc_new = pcn;
    // The hardening modulus of the state reached, -dF/dpc dpc/dlambda with
    // dpc = -cc pc tr(N_G) dlambda: H = cc pc sm (2 sm + pc), what the
    // elastoplastic tangent takes beside N_F:C:N_G.
    hmod = cc * pcn * sm * (2.0 * sm + pcn);
}

} // namespace

void cobeta(double &beta, FView<double> vprop, FView<int32_t> kprop, int32_t d) {
    const int32_t imod = kprop(1);
    if ((imod >= 10 && imod <= 50) || (imod >= 60 && imod <= 75))
        beta = vprop(porous_nl_base(kprop, d));
    else
        beta = 0.0;
}

void trmcmp(FView<int32_t> kprop, FView<double> vprop, FView<double> c, int32_t d) {
    for (int32_t i = 1; i <= 100; ++i) c(i) = 0.0;
    for (int32_t i = 1; i <= 3; ++i) c(i) = vprop(i);
    const int32_t first = d == 2 ? 17 : 23;
    // Model 20 of family 45 carries its normal through n + 1 and beta at n + 2.
    const int32_t last = porous_nl_base(kprop, d);
    for (int32_t k = first; k <= last && k - first + 4 <= 100; ++k) c(k - first + 4) = vprop(k);
}

void critcc(const Tensor &sig, FView<double> c, Tensor &nf, Tensor &ng, double &f, FView<double> h, double &lambda,
            double &hmod, int32_t mode) {
    const double m = c(6);
    const Invariants v = invariants_of(sig);
    h(1) = h(2);
    if (mode == 4) {
        const double pc = c(8) > 0.0 ? c(8) : ellipse_through(v, m, c(8), "CRITCC");
        h(1) = h(2) = pc;
        return;
    }
    const double pc = h(1);
    if (mode == 0) {
        f = (pc + v.sm) * v.sm + (v.q / m) * (v.q / m);
        return;
    }
    const double cc = (1.0 + c(7)) / (c(4) - c(5));
    double pcn = pc;
    cam_clay_return(v, m, cc, c(2), c(3), pc, f, lambda, nf, ng, pcn, hmod, "CRITCC");
    h(1) = h(2) = pcn;
}

void crit43(const Tensor &sig, FView<double> c, Tensor &nf, Tensor &ng, double &f, FView<double> h, double &lambda,
            double &hmod, double theta, int32_t mode) {
    const double m = c(4), pco = c(5), vv = c(6), ap = c(7);
    const double ft = std::exp(-vv * ap * theta);
    const Invariants v = invariants_of(sig);
    h(1) = h(2) * ft;
    if (mode == 4) {
        const double pc = pco > 0.0 ? pco : ellipse_through(v, m, pco, "CRIT43");
        hmod = pc;
        h(2) = pc;
        h(1) = pc * ft;
        return;
    }
    const double pc = h(1);
    if (mode == 0) {
        f = (pc + v.sm) * v.sm + (v.q / m) * (v.q / m);
        return;
    }
    double pcn = pc;
    cam_clay_return(v, m, vv, c(2), c(3), pc, f, lambda, nf, ng, pcn, hmod, "CRIT43");
    if (f > 0.0) {
        h(1) = pcn;
        h(2) = pcn / ft;
    }
}

void crit64(const Tensor &sig, FView<double> c, Tensor &nf, Tensor &ng, double &f, FView<double> h, double &lambda,
            int32_t imod, double dt, int32_t mode) {
    if (imod == 62 || imod == 64) ervali("CRIT64", "IMOD", imod);
    if (mode == 4) {
        h(1) = c(4);
        return;
    }
    const bool drucker = imod == 63;
    const double viscosity = drucker ? c(7) : c(5);
    const double expo = drucker ? c(8) : c(6);
    const double t = dt * viscosity;
    double ff = 1.0, alpha = 0.0, alpha_g = 0.0;
    if (drucker) {
        const double tp = std::tan(c(5) * std::numbers::pi / 180.0), tg = std::tan(c(6) * std::numbers::pi / 180.0);
        const double rp = std::sqrt(12.0 * tp * tp + 9.0), rg = std::sqrt(12.0 * tg * tg + 9.0);
        ff = 3.0 / rp;
        alpha = tp / rp;
        alpha_g = tg / rg;
    }
    const Invariants v = invariants_of(sig);
    f = 3.0 * alpha * v.sm + v.sqrt_j2 - c(4) * ff;
    if (v.sqrt_j2 == 0.0 || mode == 0) return;

    const double e = c(2), nu = c(3);
    const double g = e / (2.0 * (1.0 + nu)), k = e / (3.0 * (1.0 - 2.0 * nu));
    const double l = 9.0 * k * alpha * alpha_g;
    const double test = (f - ((l + g) / g) * v.sqrt_j2) * std::pow(t * g, 1.0 / expo) - std::pow(v.sqrt_j2, 1.0 / expo);
    const bool apex = test > 0.0;
    const double fp = apex ? f - v.sqrt_j2 : f;
    const double coef = apex ? l : l + g;

    // The overstress x solves x + coef t x^N = F'.  Its root lies in
    // [0, F']: a Newton step leaving that bracket is halved back into it, so
    // that x^N stays defined for N < 1.  Without a positive F' there is no
    // flow.
    double x = 0.0;
    if (fp > 0.0) {
        x = fp;
        bool converged = false;
        for (int32_t step = 1; step <= 100; ++step) {
            const double dx = (fp - x - coef * t * std::pow(x, expo)) / (coef * t * expo * std::pow(x, expo - 1.0) + 1.0);
            double next = x + dx;
            if (next < 0.0) next = x / 2.0;
            if (next > fp) next = (x + fp) / 2.0;
            const double moved = next - x;
            x = next;
            if (std::abs(moved) <= 1e-10 * fp) {
                converged = true;
                break;
            }
        }
        if (!converged) stop_with_text("PAS DE CONV : BCLE VISCOPLASTIQUE (CRIT64)");
    }
    lambda = 2.0 * g * t * std::pow(x, expo);
    const double vv = apex ? lambda : 2.0 * v.sqrt_j2;
    for (int32_t i = 1; i <= 9; ++i) {
        nf(i) = vv == 0.0 ? 0.0 : v.s(i) / vv;
        ng(i) = nf(i);
    }
    for (int32_t i = 1; i <= 3; ++i) {
        nf(i, i) += alpha;
        ng(i, i) += alpha_g;
    }
}

void crit68(const Tensor &sig, FView<double> c, Tensor &nf, Tensor &ng, double &f, FView<double> h, double &lambda,
            double dt, int32_t mode) {
    if (mode == 4) {
        h(1) = c(8) >= 0.0 ? c(8) : 0.0;
        return;
    }
    const double m = c(6);
    const Invariants v = invariants_of(sig);
    const double qm = v.q / m, sm = v.sm, h1 = h(1);
    f = ((2.0 * h1 + sm) * sm + qm * qm) / 2.0;
    if (mode == 0 || f <= 0.0) return;

    const double e = c(2), nu = c(3);
    const double g2 = e / (1.0 + nu), g = g2 / 2.0, k = e / (3.0 * (1.0 - 2.0 * nu));
    const double bb = 3.0 * g / (m * m);
    const double cc = (1.0 + c(7)) / (c(4) - c(5));
    const double gv = c(9) * dt, expo = c(10);

    // Unknowns: the overstress x and the new half-axis y.
    double x = 1e-4, y = 0.0, restart = 1e-4, dl = 0.0;
    for (int32_t step = 1;; ++step) {
        dl = gv * std::pow(x, expo);
        const double a1 = 1.0 + bb * dl, a2 = 1.0 + k * dl, hh = y + sm;
        const double r1 = (hh / a2) * (hh / a2) + (qm / a1) * (qm / a1) - y * y - 2.0 * x;
        const double r2 = y - h1 * std::exp(-cc * hh * dl / a2);
        const double dlp = expo * gv * std::pow(x, expo - 1.0);
        const double j11 = -2.0 * ((qm / a1) * (qm / a1) * bb * dlp / a1 + (hh / a2) * (hh / a2) * k * dlp / a2) - 2.0;
        const double j12 = 2.0 * hh / (a2 * a2) - 2.0 * y;
        const double tt = (y - r2) * cc;
        const double j21 = dlp * tt * hh / (a2 * a2);
        const double j22 = tt * dl / a2 + 1.0;
        const double det = j11 * j22 - j12 * j21;
        if (det == 0.0) {
            lambda = dl;
            wlig("l", "DETERMINANT NUL");
            stop_with_text("(CRIT68) : DETERMINANT NUL");
        }
        const double dx = -(j22 * r1 - j12 * r2) / det, dy = -(j11 * r2 - j21 * r1) / det;
        x += dx;
        y += dy;
        if (x < 0.0) {
            restart /= 10.0;
            x = restart;
            y = 0.0;
        } else if (std::sqrt(r1 * r1 + r2 * r2) <= 1e-4 &&
                   std::abs(dx / f) + (h1 == 0.0 ? 0.0 : std::abs(dy / h1)) <= 1e-4) {
            break;
        }
        if (step >= 30) {
            lambda = dl;
            wlig("l", "(CRIT68) : NON-CONVERGENCE");
            stop_with_text("(CRIT68) : NON-CONVERGENCE");
        }
    }
    h(1) = y;
    dl = gv * std::pow(x, expo);
    const double a1 = 1.0 + bb * dl, a2 = 1.0 + k * dl;
    const double dev = 1.5 / (m * m * a1);
    for (int32_t i = 1; i <= 9; ++i) nf(i) = dev * sig(i);
    for (int32_t i = 1; i <= 3; ++i) nf(i, i) += (y + sm) / (3.0 * a2) - dev * sm;
    ng = nf;
    lambda = g2 * dl;
}

namespace {

// Model 49: modified Cam-Clay of two records sharing pc, B (lambda, kappa,
// M) = (c(4), c(5), c(7)) and A = (c(4), c(6), c(8)), without void ratio
// (lambda and kappa the slopes of the volumetric strain against ln p), as
// DUVU's points read them.  The elastic domain is the inside of both
// ellipses: pc starts through the stress on the inner one (the larger of
// the two pc), the value is the larger of the two records', and a return
// takes the record of the larger value at its trial.  (The reals were read
// as model 18's, lambda, kappa, M and e0: the second record's kappa 0.05
// taken for M, an axial strain of -16.6 in one step.)
void model49_criterion(const Tensor &sig, FView<double> c, PorousFlow &out, FView<double> h, int32_t mode) {
    std::array<std::array<double, 8>, 2> records{};
    for (int32_t r = 0; r < 2; ++r)
        records[size_t(r)] = {c(1), c(2), c(3), c(4), c(5 + r), c(7 + r), 0.0, 0.0};
    const auto view = [&](int32_t r) { return FView<double>(records[size_t(r)].data(), 8); };
    if (mode == 4) {
        std::array<double, 2> hb{}, ha{};
        critcc(sig, view(0), out.nf, out.ng, out.f, FView<double>(hb.data(), 2), out.lambda, out.hmod, 4);
        critcc(sig, view(1), out.nf, out.ng, out.f, FView<double>(ha.data(), 2), out.lambda, out.hmod, 4);
        h(1) = h(2) = std::max(hb[0], ha[0]);
        return;
    }
    double value[2] = {0.0, 0.0};
    for (int32_t r = 0; r < 2; ++r) {
        std::array<double, 2> hv{h(1), h(2)};
        critcc(sig, view(r), out.nf, out.ng, value[r], FView<double>(hv.data(), 2), out.lambda, out.hmod, 0);
    }
    const int32_t active = value[0] >= value[1] ? 0 : 1;
    critcc(sig, view(active), out.nf, out.ng, out.f, h, out.lambda, out.hmod, mode);
}

} // namespace

void critmp(const Tensor &sig, FView<double> h, const Tensor &epsp, PorousFlow &out, FView<double> vprop,
            const Tensor &sig_p, const Tensor &eps, double p, double theta, FView<int32_t> kprop, int32_t d,
            int32_t mode) {
    out = PorousFlow{};
    FArray<double> c(100);
    double beta = 0.0;
    cobeta(beta, vprop, kprop, d);
    Tensor se = sig;
    for (int32_t i = 1; i <= 3; ++i) se(i, i) += beta * p;
    trmcmp(kprop, vprop, c.view(), d);

    const int32_t imod = kprop(1);
    // The start of a return: the classical criteria take it as such, the
    // porous ones as mode 1.
    const int32_t given = mode;
    if (mode == kCriterionReturn &&
        !(imod >= 10 && imod <= 50 && imod != 18 && imod != 49 && imod != 43 && imod != 39))
        mode = 1;
    if (imod == 18) {
        critcc(se, c.view(), out.nf, out.ng, out.f, h, out.lambda, out.hmod, mode);
    } else if (imod == 49) {
        model49_criterion(se, c.view(), out, h, mode);
    } else if (imod == 43) {
        double e = 0.0, nu = 0.0;
        eladnl(e, nu, vprop, kprop, eps, p, theta, sig_p, d);
        c(2) = e;
        c(3) = nu;
        crit43(se, c.view(), out.nf, out.ng, out.f, h, out.lambda, out.hmod, theta, mode);
    } else if (imod == 39) {
        crit39(se, out.nf, out.ng, c.view(), out.f, h(1), out.lambda, out.hmod, kprop, d, mode);
    } else if (imod >= 10 && imod <= 50) {
        criter(se, epsp, out.nf, out.ng, c.view(), out.f, h(1), out.lambda, h(2), kprop, d, given);
    } else if (imod >= 61 && imod <= 64) {
        crit64(se, c.view(), out.nf, out.ng, out.f, h, out.lambda, imod, pas.dt, mode);
    } else if (imod >= 68 && imod <= 75) {
        // The viscoplastic Cam-Clay models; 77 and the other non-linear
        // elastic models above have no criterion.
        crit68(se, c.view(), out.nf, out.ng, out.f, h, out.lambda, pas.dt, mode);
    } else if (imod == 60 || (imod >= 65 && imod <= 67)) {
        stop_with_text(" Modeles non prevus (CRITMP)");
    } else {
        return; // no criterion
    }

    if (mode == 1 || mode == kCriterionReturn) {
        out.beta_nf = beta * trace(out.nf);
        out.beta_ng = beta * trace(out.ng);
        out.zero = 0.0;
        out.entropy = imod == 43 ? -c(6) * c(7) * h(1) * trace(out.ng) : 0.0;
    }
    if (out.f <= 0.0) out.lambda = 0.0;
}

} // namespace voran
