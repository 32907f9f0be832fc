// The concrete law of module MCCB at one integration point (models 58 and
// 59).  Components xx, yy, zz, xy, xz, yz; strains as tensor components,
// tangent against engineering shears; see mccb_concrete.hpp for the state
// words and the units.
#include "laws/concrete/mccb_concrete.hpp"

#include "kernel/messages.hpp"
#include "records/modules.hpp"

#include <array>
#include <cmath>

namespace voran {
namespace {

using Vec6 = std::array<double, 6>;

constexpr double kSqrt6 = 2.449489742783178;
constexpr double kSqrt23 = 0.816496580927726;
// xn1: the normal-component indicator; v1: the diagonal weights of the tangent.
constexpr Vec6 kXn1 = {1.0, 1.0, 1.0, 0.0, 0.0, 0.0};
constexpr Vec6 kV1 = {1.0, 1.0, 1.0, 0.5, 0.5, 0.5};
constexpr int32_t kMaxNewton = 50;

double plus(double x) { return (std::fabs(x) + x) / 2.0; }

// Component i, j of an n x n matrix stored by columns.
double &m6(FView<double> d, int32_t i, int32_t k) { return d(6 * (k - 1) + i); }

// The small strain of the point from F (NDIMF x NDIMF by columns); in
// axisymmetry the hoop strain u / r (the radial strain on the axis, where
// the shear is dropped too).
Vec6 point_strain(FView<double> f, int32_t ndimf, int32_t kind, double u, double r) {
    auto F = [&](int32_t i, int32_t j) { return f(ndimf * (j - 1) + i); };
    Vec6 e{};
    e[0] = F(1, 1) - 1.0;
    e[1] = F(2, 2) - 1.0;
    e[3] = (F(1, 2) + F(2, 1)) / 2.0;
    if (ndimf == 3) {
        e[2] = F(3, 3) - 1.0;
        e[4] = (F(1, 3) + F(3, 1)) / 2.0;
        e[5] = (F(2, 3) + F(3, 2)) / 2.0;
    } else if (kind == 2) {
        if (r >= 1e-10) {
            e[2] = u / r;
        } else {
            e[2] = e[0];
            e[3] = 0.0;
        }
    }
    return e;
}

double norm6(const Vec6 &s) {
    double r = 0.0;
    getthenorm(r, FView<double>(const_cast<double *>(s.data()), 6), 6);
    return r;
}

// The isotropic elastic matrix times c (lambda + 2 mu and lambda on the
// normal block, mu on the shear diagonal).
void elastic_matrix(FView<double> d6, double bulk, double mu, double c) {
    const double lam = bulk - 2.0 * mu / 3.0;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t k = 1; k <= 3; ++k) m6(d6, i, k) = c * (i == k ? lam + 2.0 * mu : lam);
    for (int32_t i = 4; i <= 6; ++i) m6(d6, i, i) = c * mu;
}

void clear(FView<double> d6, FView<double> sig6) {
    for (int32_t i = 1; i <= 36; ++i) d6(i) = 0.0;
    for (int32_t i = 1; i <= 6; ++i) sig6(i) = 0.0;
}

} // namespace

void getthenorm(double &res, FView<double> s, int32_t n) {
    double sum = 0.0;
    for (int32_t i = 1; i <= n; ++i) sum += s(i) * s(i);
    for (int32_t i = 4; i <= n; ++i) sum += s(i) * s(i);
    res = std::sqrt(sum);
}

void chdmg(double &d, double d0, double chi, double chid, double kd) {
    const double dn = 1.0 - std::exp(-kd * plus(chi - chid));
    d = dn > d0 ? dn : d0;
}

void evlchi(double &chi, double chi0, FView<double> vprop, double a, double /*xi*/, double t, double da, double xin) {
    double tauc = vprop(4), taul = vprop(5);
    const double uc = vprop(6), ul = vprop(7);
    if (uc > static_cast<double>(0.1f)) {
        const double e = 1.0 / (t + tempini + 273.0) - 1.0 / (273.0 + vprop(8));
        tauc = vprop(4) * std::exp(uc * e);
        taul = vprop(5) * std::exp(ul * e);
    }
    const double m = vprop(12);
    const double fm = m < static_cast<double>(0.01f) ? 1.0 : std::pow(xin, m);
    const double a2 = vprop(10) > 0.0 ? vprop(10) : 0.1;
    const double ell = fm * vprop(17) * (1.0 - vprop(9) / (a2 + a));
    // No reaction in the step, or the asymptote already reached: the root of
    // the backward-Euler residual is the start value.
    chi = chi0;
    if (da == 0.0 || ell <= chi0) return;
    const double o = std::exp(taul / tauc);
    // R is concave, positive at chi0 and negative at ell: one root lies
    // between them.  From chi0 a long step ((o - 1) da > (1 + o) tau_c, R
    // rising at chi0) would lead Newton to the negative root; from ell it
    // falls monotonically onto the root between.  The residual is of order
    // ell^2 da, so the test is on the correction, relative to the asymptote.
    chi = ell;
    for (int32_t it = 1; it <= kMaxNewton; ++it) {
        const double r = ell * ell * da - (chi - chi0) * (1.0 + o) * ell * tauc - (o * chi + (1.0 - o) * ell) * chi * da;
        const double corr = r / (2.0 * o * chi * da + (1.0 - o) * ell * da + (1.0 + o) * ell * tauc);
        chi += corr;
        if (std::fabs(corr) < 1e-12 * ell) return;
    }
    msgerr("EVLCHI", 204, 0, 9999);
}

void stp1mccb(FView<double> dndx, FView<double> f, FView<double> u, FView<double> dndxi, FView<double> jinv,
              FView<double> x, int32_t ndimf, int32_t nno) {
    if (ndimf != 2 && ndimf != 3) return;
    for (int32_t n = 1; n <= nno; ++n)
        for (int32_t i = 1; i <= ndimf; ++i) {
            double s = 0.0;
            for (int32_t k = 1; k <= ndimf; ++k) s += jinv(ndimf * (k - 1) + i) * dndxi(ndimf * (n - 1) + k);
            dndx(ndimf * (n - 1) + i) = s;
        }
    for (int32_t i = 1; i <= ndimf; ++i)
        for (int32_t j = 1; j <= ndimf; ++j) {
            double s = 0.0;
            for (int32_t n = 1; n <= nno; ++n)
                s += (x(ndimf * (n - 1) + i) + u(ndimf * (n - 1) + i)) * dndx(ndimf * (n - 1) + j);
            f(ndimf * (j - 1) + i) = s;
        }
}

void prsmccb(FView<double> d6, FView<double> sig6, int32_t ipg, FView<double> f, FView<double> vprop,
             FView<double> v, double t, double xi, double xi0, double /*q*/, int32_t ndimf, int32_t kind,
             int32_t imod, int32_t nk) {
    const double ur = sig6(1), rr = sig6(2);
    clear(d6, sig6);
    if (imod != 58) return;
    const Vec6 eps = point_strain(f, ndimf, kind, ur, rr);
    const int64_t b = int64_t{60} * (ipg - 1);
    auto w = [&](int32_t k) -> double & { return v(b + k); };
    const double dt = visela.dt;

    // Reaction time from the hydration-rate function.
    const double xis = vprop(11);
    const double xip = plus(xi - xis);
    double g = 0.0;
    const double xin = xip / (1.0 - xis);
    if (xip > 0.0) {
        const double dx = xi - xis;
        g = std::pow(xin, 1.0 + vprop(13) * dx + vprop(14) * dx * dx);
        if (g > 1.0) g = 1.0;
    }
    const double da = g * dt;
    const double a = w(1) + da;
    w(31) = a;

    // Expansion (never decreasing), imposed strain and chemical damage.
    double chi = 0.0;
    evlchi(chi, w(2), vprop, a, xi, t, da, xin);
    if (chi <= w(2)) chi = w(2);
    w(32) = chi;
    const double epsi = vprop(16) * (xi - xi0) + vprop(15) * t + chi;
    double d = 0.0;
    chdmg(d, w(3), chi, vprop(18), vprop(19));
    w(33) = d;

    Vec6 e{};
    for (int32_t j = 0; j < 6; ++j) e[j] = eps[j] - epsi * kXn1[j] - w(22 + j);

    // Kelvin units, each integrated exactly with its driving strain held over
    // the step; unit i is driven by e less the other units (new strains of
    // the units before it, old strains of those after it).
    double u = 0.0;
    if (nk >= 1 && nk <= 3) {
        std::array<double, 3> wi{}, bi{};
        for (int32_t i = 1; i <= nk; ++i) {
            const double ki = vprop(21 + 2 * i), taui = vprop(22 + 2 * i);
            wi[i - 1] = std::exp(-(1.0 + ki) * dt / taui);
            bi[i - 1] = ki / (1.0 + ki);
        }
        for (int32_t i = 1; i <= nk; ++i)
            for (int32_t j = 0; j < 6; ++j) {
                double drive = e[j];
                for (int32_t l = 1; l <= nk; ++l) {
                    if (l < i) drive -= w(33 + 6 * (l - 1) + 1 + j);
                    if (l > i) drive -= w(3 + 6 * (l - 1) + 1 + j);
                }
                w(33 + 6 * (i - 1) + 1 + j) =
                    wi[i - 1] * w(3 + 6 * (i - 1) + 1 + j) + bi[i - 1] * (1.0 - wi[i - 1]) * drive;
            }
        for (int32_t i = 1; i <= nk; ++i) {
            for (int32_t j = 0; j < 6; ++j) e[j] -= w(33 + 6 * (i - 1) + 1 + j);
            u += bi[i - 1] * (1.0 - wi[i - 1]);
        }
    }

    // Elastic trial.
    const double young = vprop(2), nu = vprop(3);
    const double mu = young / (2.0 * (1.0 + nu));
    const double bulk = young * nu / ((1.0 + nu) * (1.0 - 2.0 * nu)) + 2.0 * mu / 3.0;
    const double tr = e[0] + e[1] + e[2];
    double p = bulk * tr;
    Vec6 s{};
    for (int32_t j = 0; j < 3; ++j) s[j] = 2.0 * mu * (e[j] - tr / 3.0);
    for (int32_t j = 3; j < 6; ++j) s[j] = 2.0 * mu * e[j];
    const double sn = norm6(s);

    // Drucker-Prager through ft and |fc|, without hardening.
    const double ft = vprop(20);
    const double rat = std::fabs(vprop(21)) / ft;
    const double alpha = kSqrt6 * (rat - 1.0) / (rat + 1.0);
    const double fcrit = alpha * p + sn - kSqrt23 * ((rat - 1.0) / (rat + 1.0) + 1.0) * ft;

    if (fcrit <= 0.0) {
        for (int32_t j = 0; j < 6; ++j) sig6(j + 1) = (1.0 - d) * (p * kXn1[j] + s[j]);
        elastic_matrix(d6, bulk, mu, (1.0 - u) * (1.0 - d));
        for (int32_t k = 22; k <= 28; ++k) w(30 + k) = w(k);
        return;
    }

    // Plastic return.  At the apex (zero deviator) there is no flow
    // direction: the return is purely volumetric, n = 0 and J = alpha^2 K.
    Vec6 n{};
    if (sn > 0.0)
        for (int32_t j = 0; j < 6; ++j) n[j] = s[j] / sn;
    const double jj = sn > 0.0 ? alpha * alpha * bulk + 2.0 * mu : alpha * alpha * bulk;
    const double dlam = fcrit / jj;
    const double eta = vprop(22);
    const double phi = dt + eta == 0.0 ? 1.0 : dt / (dt + eta);
    const double lp = dlam * phi;
    for (int32_t j = 0; j < 3; ++j) w(52 + j) = w(22 + j) + lp * (alpha / 3.0 + n[j]);
    for (int32_t j = 3; j < 6; ++j) w(52 + j) = w(22 + j) + lp * n[j];
    w(58) = w(28) + kSqrt23 * lp;
    const double ell = 2.0 * mu * lp;
    const double los = sn > 0.0 ? ell / sn : 0.0;
    for (int32_t j = 0; j < 6; ++j) s[j] -= ell * n[j];
    p -= bulk * alpha * lp;
    const double a3 = (1.0 - u - los) * 2.0 * mu;
    const double beta = (2.0 * mu * phi / jj - los) * 2.0 * mu;
    const double mm = bulk * alpha * phi * 2.0 * mu / jj;
    const double jp = (1.0 - u - alpha * alpha * phi * bulk / jj) * bulk - a3 / 3.0;
    const double c = (1.0 - u) * (1.0 - d);
    for (int32_t i = 1; i <= 6; ++i) {
        sig6(i) = (1.0 - d) * (p * kXn1[i - 1] + s[i - 1]);
        for (int32_t k = 1; k <= 6; ++k) {
            double dik = jp * kXn1[i - 1] * kXn1[k - 1] - beta * n[i - 1] * n[k - 1] -
                         mm * (kXn1[i - 1] * n[k - 1] + n[i - 1] * kXn1[k - 1]);
            if (i == k) dik += a3 * kV1[i - 1];
            m6(d6, i, k) = c * dik;
        }
    }
}

void prsplst(FView<double> d6, FView<double> sig6, int32_t ipg, FView<double> f, FView<double> vprop,
             FView<double> v, int32_t ndimf, int32_t kind) {
    const double ur = sig6(1), rr = sig6(2);
    clear(d6, sig6);
    const Vec6 eps = point_strain(f, ndimf, kind, ur, rr);
    const int64_t b = int64_t{60} * (ipg - 1);
    auto w = [&](int32_t k) -> double & { return v(b + k); };
    const double young = vprop(2), nu = vprop(3), sy = vprop(4), h = vprop(5);
    const double mu = young / (2.0 * (1.0 + nu));
    const double bulk = young * nu / ((1.0 + nu) * (1.0 - 2.0 * nu)) + 2.0 * mu / 3.0;
    const double tr = eps[0] + eps[1] + eps[2];
    const double p = bulk * tr;
    Vec6 s{};
    for (int32_t j = 0; j < 3; ++j) s[j] = 2.0 * mu * (eps[j] - tr / 3.0 - w(1 + j));
    for (int32_t j = 3; j < 6; ++j) s[j] = 2.0 * mu * (eps[j] - w(1 + j));
    const double sn = norm6(s);
    const double fcrit = sn - kSqrt23 * (sy + h * w(7));
    if (fcrit <= 0.0) {
        for (int32_t j = 0; j < 6; ++j) sig6(j + 1) = p * kXn1[j] + s[j];
        elastic_matrix(d6, bulk, mu, 1.0);
        for (int32_t k = 1; k <= 7; ++k) w(30 + k) = w(k);
        return;
    }
    const double dlam = fcrit / (2.0 * h / 3.0 + 2.0 * mu);
    Vec6 n{};
    for (int32_t j = 0; j < 6; ++j) n[j] = s[j] / sn;
    for (int32_t j = 0; j < 6; ++j) w(31 + j) = w(1 + j) + dlam * n[j];
    w(37) = w(7) + kSqrt23 * dlam;
    for (int32_t j = 0; j < 6; ++j) sig6(j + 1) = s[j] - 2.0 * mu * dlam * n[j] + p * kXn1[j];
    const double x = (1.0 - 2.0 * mu * dlam / sn) * 2.0 * mu;
    const double kp = (1.0 / (1.0 + h / (3.0 * mu)) - 2.0 * mu * dlam / sn) * 2.0 * mu;
    for (int32_t i = 1; i <= 6; ++i)
        for (int32_t k = 1; k <= 6; ++k) {
            double dik = (bulk - x / 3.0) * kXn1[i - 1] * kXn1[k - 1] - kp * n[i - 1] * n[k - 1];
            if (i == k) dik += i <= 3 ? x : x / 2.0;
            m6(d6, i, k) = dik;
        }
}

void hkstrss(FView<double> sig, int32_t ipg, FView<double> f, FView<double> vprop, FView<double> v, double t,
             double xi, double xi0, double /*q*/, int32_t ndimf, int32_t kind, int32_t imod, int32_t nk) {
    const Vec6 eps = point_strain(f, ndimf, kind, ndimf == 2 ? sig(1) : 0.0, ndimf == 2 ? sig(2) : 0.0);
    const int64_t b = int64_t{60} * (ipg - 1);
    auto w = [&](int32_t k) { return v(b + k); };
    Vec6 e = eps;
    double d = 0.0, epsi = 0.0;
    if (imod == 58) {
        epsi = vprop(15) * t + w(2) + vprop(16) * (xi - xi0);
        d = w(3);
        if (nk >= 1 && nk <= 3)
            for (int32_t i = 1; i <= nk; ++i)
                for (int32_t j = 0; j < 6; ++j) e[j] -= w(3 + 6 * (i - 1) + 1 + j);
        for (int32_t j = 0; j < 6; ++j) e[j] -= w(22 + j);
    } else if (imod == 59) {
        for (int32_t j = 0; j < 6; ++j) e[j] -= w(1 + j);
    }
    const double young = vprop(2), nu = vprop(3);
    const double ed = (1.0 - d) * young;
    const double lam = nu * ed / ((1.0 + nu) * (1.0 - 2.0 * nu)), mu = ed / (2.0 * (1.0 + nu));
    const double tr = e[0] + e[1] + e[2];
    Vec6 s{};
    for (int32_t j = 0; j < 3; ++j) s[j] = lam * tr + 2.0 * mu * e[j] - ed * epsi / (1.0 - 2.0 * nu);
    for (int32_t j = 3; j < 6; ++j) s[j] = 2.0 * mu * e[j];
    if (ndimf == 2) {
        sig(1) = s[0];
        sig(2) = s[1];
        sig(3) = s[3];
        sig(4) = s[2];
    } else {
        for (int32_t j = 1; j <= 6; ++j) sig(j) = s[j - 1];
    }
}

void stp2mccb(FView<double> d, FView<double> sig, int32_t ipg, FView<double> f, double t, double xi, double xi0,
              double q, FView<double> vprop, FView<double> v, int32_t nstr, int32_t imod, int32_t nk) {
    int32_t ndimf = 2, kind = 1;
    std::array<double, 6> s6{};
    std::array<double, 36> d6{};
    FView<double> sv(s6.data(), 6), dv(d6.data(), 36);
    if (nstr == 6) {
        ndimf = 3;
    } else if (nstr == 4) {
        kind = 2;
        s6[0] = sig(1);
        s6[1] = sig(2);
    }
    if (imod == 59)
        prsplst(dv, sv, ipg, f, vprop, v, ndimf, kind);
    else
        prsmccb(dv, sv, ipg, f, vprop, v, t, xi, xi0, q, ndimf, kind, imod, nk);
    static constexpr int32_t c3[] = {1, 2, 4}, c4[] = {1, 2, 4, 3}, c6[] = {1, 2, 3, 4, 5, 6};
    const int32_t *c = nstr == 6 ? c6 : nstr == 4 ? c4 : c3;
    const int32_t n = nstr == 6 ? 6 : nstr == 4 ? 4 : 3;
    for (int32_t i = 1; i <= n; ++i) {
        sig(i) = s6[c[i - 1] - 1];
        for (int32_t k = 1; k <= n; ++k) d(n * (k - 1) + i) = d6[6 * (c[k - 1] - 1) + c[i - 1] - 1];
    }
}

} // namespace voran
