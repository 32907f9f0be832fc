// Implicit update of material model 106, concrete under impact, at one
// integration point, with its damage laws 61 and 62 and its viscosity law
// 51 (which the explicit correctors and the tangents use too).
//
// Stress and strain: 3 x 3 tensors by columns, tension positive, in the
// unit of the group's moduli.  The local Newton solvers work on the six
// independent components in the order 11, 12, 13, 22, 23, 33; their
// derivatives are taken with respect to those components (a shear counts
// both of its tensor entries).  DLAM here is the plastic multiplier itself:
// the plastic strain increment is DLAM DG.
//
//   damage 61:  E(k) = (E0 - Eu) exp(-cd k) + Eu      (62: E0 for k <= 0)
//   law 51:     seq = Kv ev + eta (ev - ev0)/DT, seq = sqrt(3 J2), with the
//               dynamic increase factor DIF(ev) on the strengths
#include "laws/concrete/impact_concrete.hpp"

#include "fe/dense_solvers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace voran {

namespace {

constexpr double kRoot3 = 1.7320508075688772;
constexpr int32_t kRow[6] = {1, 1, 1, 2, 2, 3};
constexpr int32_t kCol[6] = {1, 2, 3, 2, 3, 3};
constexpr double kWeight[6] = {1.0, 2.0, 2.0, 1.0, 2.0, 1.0};
constexpr double kDiagonal[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 1.0};

// Tolerances of the local solvers, single-precision constants.
const double kTolStress3 = static_cast<double>(0.001f);
const double kTolStress5 = static_cast<double>(1.0e-5f);
constexpr double kTolEv = 1.0000002849847418e-18;
constexpr double kTolLamEnd = 9.999999242136275e-16;
constexpr double kTolLamVisc = 1.0000001424923606e-09;

using Six = std::array<double, 6>;

Six six(const Tensor &t) {
    Six v{};
    for (int a = 0; a < 6; ++a) v[a] = t(kRow[a], kCol[a]);
    return v;
}

void put_six(Tensor &t, const Six &v) {
    for (int a = 0; a < 6; ++a) t(kRow[a], kCol[a]) = t(kCol[a], kRow[a]) = v[a];
}

// C : x over six components, C isotropic of 2G and nu.
Six elastic_image(const Six &x, double two_g, double nu) {
    const double tr = x[0] + x[3] + x[5];
    Six y{};
    for (int a = 0; a < 6; ++a) y[a] = two_g * (x[a] + nu / (1.0 - 2.0 * nu) * tr * kDiagonal[a]);
    return y;
}

int32_t own_count(int32_t code) { return code > 0 ? std::max(jmcci(code) - 3, 0) : 0; }

// The Newton rows of a reduced point (INAT 3, 5).  Rows 0..5 of a local
// system are the residuals of the six stress components; they are combined
// as project() combines the components, which makes them the residuals of
// the point whose free strains keep the dropped components at zero, and the
// row of each dropped component becomes "correction = -component".  The
// iterates then stay in the reduced space and the solve has a fixed point
// there.  ncols counts the unknowns and the right-hand side (last column).
template <class At> void reduce_rows(At &&at, int ncols, int32_t inat, double nu, const Six &s) {
    auto drop = [&](int a) {
        for (int c = 0; c < ncols; ++c) at(a, c) = 0.0;
        at(a, a) = 1.0;
        at(a, ncols - 1) = -s[size_t(a)];
    };
    if (inat == 3) {
        const double r = nu / (1.0 - nu);
        for (int c = 0; c < ncols; ++c) {
            at(0, c) -= r * at(5, c);
            at(3, c) -= r * at(5, c);
        }
        drop(5);
    } else if (inat == 5) {
        for (int c = 0; c < ncols; ++c) at(0, c) -= nu * (at(3, c) + at(5, c));
        drop(3);
        drop(4);
        drop(5);
    }
}

void endo1(FView<double> dkap, FView<double> dedx, FView<double> vprop, double &e, double &nu, double k,
           int32_t noff, int32_t mode) {
    const double e0 = vprop(2), eu = vprop(noff + 1), cd = vprop(noff + 2);
    const double x = std::exp(-cd * k);
    e = (e0 - eu) * x + eu;
    nu = vprop(3);
    if (mode == 1) {
        const double de = -cd * (e0 - eu) * x;
        for (int32_t i = 1; i <= 7; ++i) dedx(i) = de * dkap(i);
    }
}

void endo2(FView<double> dkap, FView<double> dedx, FView<double> vprop, double &e, double &nu, double k,
           int32_t noff, int32_t mode) {
    if (k > 0.0) return endo1(dkap, dedx, vprop, e, nu, k, noff, mode);
    e = vprop(2);
    nu = vprop(3);
    if (mode == 1)
        for (int32_t i = 1; i <= 7; ++i) dedx(i) = 0.0;
}

// Law 51 (see visdir).  Kv, eta, alpha, Rt after the criterion's values.
void visc1(FView<double> dkap, FView<double> vprop, FView<double> vpropd, const Tensor &sig, FView<double> vn,
           FView<double> ddv, FView<double> vw, FView<double> fv, double ev, double ev0, double &dif, int32_t iloip,
           int32_t mode) {
    const int32_t np = own_count(iloip);
    const double kv = vprop(np + 4), eta = vprop(np + 5), alpha = vprop(np + 6), rt = vprop(np + 7);
    const double dt = time_.dt;
    const double stiff = eta / dt + kv;
    bool factor = mode == 1;
    if (mode != 1) {
        double j = 0.0, p = 0.0, i2 = 0.0, i3 = 0.0;
        invari(j, p, i2, i3, sig);
        Tensor s = sig;
        for (int32_t i = 1; i <= 3; ++i) s(i, i) -= p;
        fv(1) = kRoot3 * j - stiff * ev + eta / dt * ev0;
        // n = sqrt(3) s/(2J), the gradient of seq (0 on the hydrostatic axis).
        Tensor n;
        if (j != 0.0)
            for (int32_t i = 1; i <= 9; ++i) n(i) = kRoot3 * s(i) / (2.0 * j);
        if (mode == 3 || mode == 4) {
            for (int32_t i = 1; i <= 9; ++i) vn(i) = n(i);
            vw(7) = 0.0;
            vw(8) = -stiff;
            if (mode == 3) return;
            factor = true;
        } else {
            for (int32_t i = 1; i <= 9; ++i) vn(i) = n(i) * (ev - ev0);
            // d(VN)/d(stress) = (ev - ev0) sqrt(3) d(s/(2J)); d(VN)/d(ev) = n.
            if (j != 0.0) {
                ddr11(sig, ddv);
                for (int32_t k = 1; k <= 36; ++k) ddv(k) *= kRoot3 * (ev - ev0);
            } else {
                for (int32_t k = 1; k <= 36; ++k) ddv(k) = 0.0;
            }
            const Six nv = six(n);
            for (int a = 0; a < 6; ++a) vw(1 + a) = nv[a];
            if (mode == 0) {
                vw(7) = -stiff;
                return;
            }
            vw(7) = 0.0;
            vw(8) = -stiff;
            factor = true;
        }
    } else {
        vw(7) = 0.0;
        vw(8) = -stiff;
    }
    if (!factor) return;
    // The dynamic increase factor from the viscous strain h = ev.
    const double h = ev;
    const double l = std::log(rt / kv);
    dkap(8) = 0.0;
    if (h > 0.0) {
        const double m = std::log(h) / l;
        if (m > 2.2) {
            dif = 1.0 + 5.21 * 1.2 * alpha / rt;
        } else if (m < 1.0) {
            dif = 1.0;
        } else {
            dif = 1.0 + (m - 1.0) * 5.21 * alpha / rt;
            dkap(8) = 5.21 * alpha / (h * rt * l);
        }
    } else {
        dif = 1.0 + 5.21 * 1.2 * alpha / rt;
    }
    const int64_t n = std::min<int64_t>(20, vprop.size());
    for (int64_t i = 1; i <= n; ++i) vpropd(i) = vprop(i);
    if (iloip == 47) {
        vpropd(7) = vprop(7) * dif;
        vpropd(8) = vprop(8) * dif;
    } else if (iloip == 48) {
        vpropd(6) = vprop(6) * dif;
    }
}

void no_law(const char *text, const char *routine) {
    const std::string format = std::string("(////,25X,'") + text + "')";
    fwrite(esexe.listing_unit, format);
    if (esexe.listing_unit != eclav.screen) fwrite(eclav.screen, format);
    stop_with_text(routine);
}

// Work arrays of one evaluation of the criterion.
struct Eval {
    Tensor df, dg;
    std::array<double, 48> ddg{};
    std::array<double, 9> dkap{};
    std::array<double, 10> dres{};
    double crit = 0.0, h = 0.0;
    FView<double> vddg() { return FView<double>(ddg.data(), 48); }
    FView<double> vdkap() { return FView<double>(dkap.data(), 9); }
    FView<double> vdres() { return FView<double>(dres.data(), 10); }
};

// A Newton system that the solver finds singular leaves no correction to
// go on with: the run stops there rather than keep the last iterate.
[[noreturn]] void singular_local_system(const std::string &routine) {
    stop_at_once({" !!! SYSTEME LOCAL SINGULIER DANS " + routine + " !!!",
                  " !!! SINGULAR LOCAL SYSTEM IN " + routine + " !!!", " STOP IN " + routine});
}

// Viscous return: the stress SIGT and ev solving SIGTR - SIG - 2G n (ev -
// ev0) = 0 and FV = 0 from SIGTR and ev = ev0.
void convs(FView<double> vprop, Tensor &sigt, double ev0, double &ev, double two_g, int32_t iloiv, int32_t iloip,
           int32_t inat) {
    const Tensor sigtr = sigt;
    Tensor sig = sigt;
    ev = ev0;
    std::array<double, 9> dkap{}, vn{}, vw{};
    std::array<double, 36> ddv{};
    std::array<double, 20> vpd{};
    double fv = 0.0, dif = 1.0;
    const double nu = vprop(3);
    for (int32_t it = 1; it <= 100; ++it) {
        visdir(FView<double>(dkap.data(), 9), vprop, FView<double>(vpd.data(), 20), sig, FView<double>(vn.data(), 9),
               FView<double>(ddv.data(), 36), FView<double>(vw.data(), 9), FView<double>(&fv, 1), ev, ev0, dif,
               iloiv, iloip, 0);
        Tensor vnt;
        for (int32_t i = 1; i <= 9; ++i) vnt(i) = vn[size_t(i - 1)];
        const Six s = six(sig), tr = six(sigtr), v = six(vnt);
        std::array<double, 56> a{}; // 7 x 8 by columns
        auto at = [&](int r, int c) -> double & { return a[size_t(r + 7 * c)]; };
        for (int r = 0; r < 6; ++r) {
            for (int c = 0; c < 6; ++c) at(r, c) = -(r == c ? 1.0 : 0.0) - two_g * ddv[size_t(r + 6 * c)];
            at(r, 6) = -two_g * vw[size_t(r)];
            at(r, 7) = -(tr[r] - s[r] - two_g * v[r]);
        }
        for (int c = 0; c < 6; ++c) at(6, c) = vw[size_t(c)] * kWeight[c];
        at(6, 6) = vw[6]; // d FV/d ev, word 7 in mode 0
        at(6, 7) = -fv;
        reduce_rows(at, 8, inat, nu, s);
        std::array<double, 7> x{};
        int32_t ierr = 0;
        resol(7, FView<double>(a.data(), 56), FView<double>(x.data(), 7), ierr);
        if (ierr != 0) singular_local_system("CONVS");
        Six sn = s;
        bool done = std::fabs(x[6]) <= kTolEv;
        for (int r = 0; r < 6; ++r) {
            sn[size_t(r)] += x[size_t(r)];
            if (std::fabs(x[size_t(r)]) > kTolStress3) done = false;
        }
        ev += x[6];
        if (done) {
            put_six(sig, sn);
            project(sig, inat, nu);
            break;
        }
        if (it == 100) {
            wlig("e", "CONVS : 100 iterations effectuees");
            break;
        }
        put_six(sig, sn);
        project(sig, inat, nu);
    }
    sigt = sig;
}

// The dense Newton system of itend (8 unknowns) and itvsc (9), by
// columns, the right-hand side in column n + 1.
struct Newton {
    int n = 8;
    std::array<double, 90> a{}; // n x (n + 1) by columns, n <= 9
    double &at(int r, int c) { return a[size_t(r + n * c)]; }
};

// Plasticity with damage (itend), with viscosity when visc (itvsc): the
// Newton iterations on (stress, DLAM[, ev], k).  The full Newton correction
// can cycle between two iterates far from the solution (a sheared point
// compressed beyond the vertex of criterion 48's parabola): a correction
// that does not lower the sum of the squares of the residuals (the stress
// residuals, the criterion, the viscous law and the hardening residual, all
// in the unit of the stresses) is halved until it does, six times at most;
// the Newton correction is a direction in which that sum decreases.
void plastic_newton(Tensor &sigt, Tensor &depsp, FView<double> vprop, FView<int32_t> kprop, int32_t ndimf, double &ev,
             double ev0, double two_g, double e, double &crou, double k0, bool visc) {
    const int32_t iloip = kprop(3), iloiv = kprop(4), ilend = kprop(5);
    const int32_t inat = ndimf == 2 ? kprop(2) : 0;
    const double nu = vprop(3);
    int32_t noff = 3 + (iloip > 10 ? own_count(iloip) : 0) + own_count(iloiv);
    const Tensor sigtr = sigt;
    const Six trv = six(sigtr);
    const double crou0 = crou;
    std::array<double, 20> vpd{};
    const int64_t nprop = std::min<int64_t>(20, vprop.size());
    for (int64_t i = 1; i <= nprop; ++i) vpd[size_t(i - 1)] = vprop(i);
    const double tol_s = visc ? kTolStress3 : kTolStress5;
    const double tol_l = visc ? kTolLamVisc : kTolLamEnd;
    const double tol_k = visc ? kTolStress3 : kTolStress5;
    const char *cap = visc ? "ITVSC : 100 iterations effectuees" : "ITEND : 100 iterations effectuees";
    const Tensor zero;
    const int n = visc ? 9 : 8, kc = visc ? 8 : 7, last = n;

    // An iterate, the evaluation of the criterion there and its Newton
    // system (the residuals negated in the last column).
    struct Point {
        Tensor sig;
        double dlam = 0.0, k = 0.0, ev = 0.0, crou = 0.0;
        int32_t mode = 2;
        Eval eval;
        Newton s;
        double merit = 0.0;
    };
    // Criterion 47's hardening value is a number: its row counts in the
    // measure times the friction pressure f.
    const double k_weight = iloip == 47 ? std::fabs(vprop(6)) : 1.0;
    const auto evaluate = [&](Point &q) {
        q.crou = crou0;
        Eval &x = q.eval;
        std::array<double, 9> vn{}, vw{};
        std::array<double, 36> ddv{};
        std::array<double, 7> dedx{};
        double fv = 0.0, dif = 1.0;
        x.dkap.fill(0.0);
        if (visc) {
            visdir(x.vdkap(), vprop, FView<double>(vpd.data(), 20), q.sig, FView<double>(vn.data(), 9),
                   FView<double>(ddv.data(), 36), FView<double>(vw.data(), 9), FView<double>(&fv, 1), q.ev, ev0, dif,
                   iloiv, iloip, 2);
        }
        x.dres[9] = q.k;
        x.h = dif;
        double dlam = q.dlam;
        rmpcri(q.sig, zero, x.df, x.dg, x.vddg(), x.vdkap(), x.vdres(), FView<double>(vpd.data(), 20), x.crit, q.crou,
               dlam, x.h, kprop, ndimf, q.mode);
        double ed = e, nud = nu;
        if (ilend != 0) endir(x.vdkap(), FView<double>(dedx.data(), 7), vprop, ed, nud, q.crou, ilend, noff, 1);
        Newton &sy = q.s;
        sy = Newton{};
        sy.n = n;
        const Six sv = six(q.sig), dg = six(x.dg);
        const Six cdg = elastic_image(dg, two_g, nu);
        Six vnv{};
        if (visc) {
            Tensor vnt;
            for (int32_t i = 1; i <= 9; ++i) vnt(i) = vn[size_t(i - 1)];
            vnv = six(vnt);
        }
        const double ratio = e / ed;
        for (int b = 0; b < 6; ++b) {
            Six col{};
            for (int a = 0; a < 6; ++a) col[a] = x.ddg[size_t(a + 6 * b)];
            const Six ccol = elastic_image(col, two_g, nu);
            for (int a = 0; a < 6; ++a) {
                double v = -(a == b ? ratio : 0.0) + ratio / ed * sv[a] * dedx[size_t(b)] - q.dlam * ccol[a];
                if (visc) v -= two_g * ddv[size_t(a + 6 * b)];
                sy.at(a, b) = v;
            }
        }
        Six kcol{};
        for (int a = 0; a < 6; ++a) kcol[a] = x.ddg[size_t(36 + a)];
        const Six ckcol = elastic_image(kcol, two_g, nu);
        for (int a = 0; a < 6; ++a) {
            sy.at(a, 6) = -cdg[a] + ratio / ed * sv[a] * dedx[6];
            sy.at(a, kc) = -q.dlam * ckcol[a];
            if (visc) sy.at(a, 7) = -two_g * vw[size_t(a)];
            double r = trv[a] - ratio * sv[a] - q.dlam * cdg[a];
            if (visc) r -= two_g * vnv[a];
            sy.at(a, last) = -r;
        }
        // The criterion row.
        for (int b = 0; b < 6; ++b) sy.at(6, b) = dg[b] * kWeight[b];
        sy.at(6, kc) = x.dkap[8];
        sy.at(6, last) = -x.crit;
        // The viscous row.
        if (visc) {
            for (int b = 0; b < 6; ++b) sy.at(7, b) = vw[size_t(b)] * kWeight[b];
            sy.at(7, 7) = vw[7];
            sy.at(7, last) = -fv;
            sy.at(kc, 7) = x.dres[7];
        }
        // The hardening row.
        for (int b = 0; b < 6; ++b) sy.at(kc, b) = x.dres[size_t(b)];
        sy.at(kc, 6) = x.dres[6];
        sy.at(kc, kc) = x.dres[8];
        sy.at(kc, last) = -x.dres[9];
        reduce_rows([&](int r, int c) -> double & { return sy.at(r, c); }, n + 1, inat, nu, sv);
        q.merit = 0.0;
        for (int r = 0; r < n; ++r) {
            const double v = sy.at(r, last) * (r == kc ? k_weight : 1.0);
            q.merit += v * v;
        }
    };
    // The iterate a fraction t of the correction x away from q (the stress
    // written back with the projection of a reduced point).
    const auto moved = [&](const Point &q, const std::array<double, 9> &x, double t) {
        Point m;
        Six sn = six(q.sig);
        for (int a = 0; a < 6; ++a) sn[a] += t * x[size_t(a)];
        put_six(m.sig, sn);
        project(m.sig, inat, nu);
        m.dlam = q.dlam + t * x[6];
        m.k = q.k + t * x[size_t(kc)];
        m.ev = visc ? q.ev + t * x[7] : q.ev;
        // Every iterate asks for the Newton mode: near a meridian only its
        // own second derivatives are differenced.
        m.mode = 2;
        return m;
    };

    Point cur;
    cur.sig = sigt;
    cur.k = k0;
    cur.ev = ev0;
    evaluate(cur);
    bool converged = false;
    int32_t it = 1;
    for (;;) {
        std::array<double, 9> x{};
        Newton solved = cur.s;
        int32_t ierr = 0;
        resol(n, FView<double>(solved.a.data(), int64_t{n} * (n + 1)), FView<double>(x.data(), n), ierr);
        if (ierr != 0) singular_local_system(visc ? "ITVSC" : "ITEND");
        converged = true;
        for (int a = 0; a < 6; ++a)
            if (std::fabs(x[size_t(a)]) > tol_s) converged = false;
        if (std::fabs(x[6]) > tol_l || std::fabs(x[size_t(kc)]) > tol_k) converged = false;
        if (visc && std::fabs(x[7]) > kTolEv) converged = false;
        ++it;
        if (it == 101) {
            // The last correction is not written back; its multiplier
            // still counts in the plastic strain.
            cur.dlam += x[6];
            wlig("e", cap);
            break;
        }
        Point next = moved(cur, x, 1.0);
        evaluate(next);
        if (!converged) {
            // At most six halvings; none lowering the residuals, the iterate
            // of the smallest.
            Point best = next;
            for (double t = 0.5; next.merit >= cur.merit && t >= 1.0 / 64.0; t *= 0.5) {
                next = moved(cur, x, t);
                evaluate(next);
                if (next.merit < best.merit) best = next;
            }
            if (next.merit >= cur.merit) next = best;
        }
        cur = next;
        if (converged) break;
    }
    for (int32_t i = 1; i <= 9; ++i) depsp(i) = cur.dlam * cur.eval.dg(i);
    if (converged && it == 100) wlig("e", cap);
    sigt = cur.sig;
    crou = cur.crou;
    ev = cur.ev;
}

void itend(Tensor &sigt, Tensor &depsp, FView<double> vprop, FView<int32_t> kprop, int32_t ndimf, double two_g,
           double e, double &crou, double k0) {
    double ev = 0.0;
    plastic_newton(sigt, depsp, vprop, kprop, ndimf, ev, 0.0, two_g, e, crou, k0, false);
}

void itvsc(Tensor &sigt, Tensor &depsp, FView<double> vprop, FView<int32_t> kprop, int32_t ndimf, double &ev,
           double ev0, double two_g, double e, double &crou, double k0) {
    plastic_newton(sigt, depsp, vprop, kprop, ndimf, ev, ev0, two_g, e, crou, k0, true);
}

} // namespace

void project(Tensor &s, int32_t inat, double nu) {
    if (inat == 3) {
        const double r = nu / (1.0 - nu) * s(3, 3);
        s(1, 1) -= r;
        s(2, 2) -= r;
        s(3, 3) = 0.0;
    } else if (inat == 5) {
        // The free strains yy and zz: Hooke's law gives them d(sigma_xx) =
        // -nu (sigma_yy + sigma_zz), which is 2 nu sigma_zz only where the
        // two are equal; yz has a free strain of its own.
        s(1, 1) -= nu * (s(2, 2) + s(3, 3));
        s(2, 2) = s(3, 3) = 0.0;
        s(2, 3) = s(3, 2) = 0.0;
    }
}

void endir(FView<double> dkap, FView<double> dedx, FView<double> vprop, double &e, double &nu, double crou,
           int32_t ilend, int32_t noff, int32_t mode) {
    if (ilend == 61) return endo1(dkap, dedx, vprop, e, nu, crou, noff, mode);
    if (ilend == 62) return endo2(dkap, dedx, vprop, e, nu, crou, noff, mode);
    no_law("IL N EXISTE PAS DE LOI D ENDOMMAGEMENT", " Sous-programme ENDIR ");
}

void visdir(FView<double> dkap, FView<double> vprop, FView<double> vpropd, const Tensor &sig, FView<double> vn,
            FView<double> ddv, FView<double> vw, FView<double> fv, double ev, double ev0, double &dif, int32_t iloiv,
            int32_t iloip, int32_t mode) {
    if (iloiv == 51) return visc1(dkap, vprop, vpropd, sig, vn, ddv, vw, fv, ev, ev0, dif, iloip, mode);
    no_law("IL N EXISTE PAS DE LOI DE VISCOSITE", " Sous-programme VISDIR ");
}

void retmat(FView<double> vprop, FView<int32_t> kprop, Tensor &sig0, Tensor &sigt, const Tensor &deps_in,
            Tensor &epsp, double &crou, double &crout, double &vist, double &visn, int32_t ndimf, int32_t iupd,
            int32_t &iplas) {
    const int32_t inat = ndimf == 2 ? kprop(2) : 0;
    const int32_t iloip = kprop(3), iloiv = kprop(4), ilend = kprop(5);
    double e = vprop(2), nu = vprop(3);
    const int32_t noff = 3 + (iloip > 10 ? own_count(iloip) : 0) + own_count(iloiv);
    if (ilend != 0) {
        std::array<double, 9> dkap{};
        std::array<double, 7> dedx{};
        endir(FView<double>(dkap.data(), 9), FView<double>(dedx.data(), 7), vprop, e, nu, crou, ilend, noff, 0);
    }
    Tensor deps = deps_in;
    if (inat == 3) deps(3, 3) = -(deps(1, 1) + deps(2, 2)) * nu / (1.0 - nu);
    Tensor dsig;
    calcon(dsig, deps, e, nu, vprop, kprop(1), inat, 1);
    for (int32_t i = 1; i <= 9; ++i) sigt(i) = sig0(i) + dsig(i);
    if (iloip <= 9) {
        if (iupd == 1) sig0 = sigt;
        return;
    }
    const Tensor trial = sigt;
    const double two_g = e / (1.0 + nu);
    double ev = visn;
    std::array<double, 20> vpd{};
    const int64_t nprop = std::min<int64_t>(20, vprop.size());
    for (int64_t i = 1; i <= nprop; ++i) vpd[size_t(i - 1)] = vprop(i);
    if (iloiv != 0) {
        convs(vprop, sigt, visn, ev, two_g, iloiv, iloip, inat);
        std::array<double, 9> dkap{}, vn{}, vw{};
        std::array<double, 36> ddv{};
        double fv = 0.0, dif = 1.0;
        visdir(FView<double>(dkap.data(), 9), vprop, FView<double>(vpd.data(), 20), sigt, FView<double>(vn.data(), 9),
               FView<double>(ddv.data(), 36), FView<double>(vw.data(), 9), FView<double>(&fv, 1), ev, visn, dif,
               iloiv, iloip, 1);
    }
    Eval x;
    double cr = crou, dlam = 0.0;
    int32_t mode = 0;
    const Tensor zero;
    rmpcri(sigt, zero, x.df, x.dg, x.vddg(), x.vdkap(), x.vdres(), FView<double>(vpd.data(), 20), x.crit, cr, dlam,
           x.h, kprop, ndimf, mode);
    Tensor depsp;
    double newcrou = crou;
    if (x.crit > kTolStress3) {
        iplas = 1;
        if (iloiv != 0) {
            sigt = trial;
            itvsc(sigt, depsp, vprop, kprop, ndimf, ev, visn, two_g, e, newcrou, x.dres[9]);
        } else {
            itend(sigt, depsp, vprop, kprop, ndimf, two_g, e, newcrou, x.dres[9]);
        }
    }
    crout = newcrou;
    vist = iloiv != 0 ? ev : 0.0;
    if (iupd == 1) {
        sig0 = sigt;
        for (int32_t i = 1; i <= 9; ++i) epsp(i) += depsp(i);
        crou = crout;
        visn = vist;
    }
}

} // namespace voran
