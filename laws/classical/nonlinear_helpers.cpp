// Helpers shared by the non-linear modules and the constitutive procedures:
// arc-length helpers (iniarc, calpha, clamda, cbeta, glamd1), the acceleration hook
// (accelr) with its accelerated correction (caldfp), the strain at a point of a
// solid element (caldef), the depth of a point (caldim), the simple large-strain law's yield value (calf1) and the
// moduli of a point with the plane-stress conversion (tplane).
#include "laws/classical/classical.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/lineio.hpp"
#include "kernel/messages.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"
#include "records/modules.hpp"

#include <algorithm>
#include <cmath>

namespace voran {

void iniarc(FView<double> u, FView<double> v, int32_t n, double &out1, double &out2, double x, int32_t mode) {
    double c = 0.0, e = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        c += v(i) * v(i);
        e += u(i) * u(i);
    }
    if (mode == 1) {
        out1 = plas.imet == 25 ? 0.0 : e / c;
        out2 = e / x;
    } else if (mode == 2) {
        out1 = c / e;
        out2 = c;
        gdep.word(5) *= c;
        gdep.word(6) *= c;
    }
}

void calpha(FView<double> v1, FView<double> v2, FView<double> v3, FView<double> v4, FView<double> a, int32_t n,
            double p, int32_t it, int32_t flag, double &alpha, int32_t mode) {
    if (mode == 1) {
        if (flag != 0 && it != 1) {
            double num = 0.0, den = 0.0;
            for (int32_t i = 1; i <= n; ++i) {
                num += ((p - 1.0) * v2(i) + v3(i) - a(i)) * v1(i);
                den += (v4(i) - a(i)) * v1(i);
            }
            alpha = num / den;
            // A correction that leaves the forces unchanged gives 0 / 0,
            // and one without work on them an infinite quotient.
            if (!std::isfinite(alpha)) alpha = 1.0;
        } else {
            alpha = 1.0;
        }
    } else if (mode == 2) {
        if (it == 1) {
            alpha = 1.0;
            return;
        }
        double num = 0.0, den = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            num += (p * v2(i) + v3(i) - a(i)) * v1(i);
            den += (v4(i) - a(i)) * v1(i);
        }
        const double c = gdpla.word(1);
        double r = num / den;
        if (r > c) r = c;
        if (r < 1.0 / c) r = 1.0 / c;
        alpha = std::isnan(r) ? 1.0 : r;
    }
}

void clamda(FView<double> v1, FView<double> v2, FView<double> v3, FView<double> v4, FView<double> a,
            FView<double> b, FView<double> c, FView<double> e, FView<double> f, double &alpha, double &out, double r,
            double arc, int32_t n, int32_t isw, double &lambda_, FView<double> g, int32_t it, int32_t &ierr) {
    ierr = 0;
    if (plas.imet == 17) alpha = 1.0;
    double l = 0.0, m = 0.0, t = 0.0;
    if (isw == 1 && it > 1) {
        double o = 0.0, ln = 0.0, mn = 0.0;
        for (int32_t i = 1; i <= n; ++i) o += v1(i) * (c(i) - e(i));
        for (int32_t i = 1; i <= n; ++i) {
            ln += v1(i) * v4(i) - alpha * v2(i) * (c(i) - e(i));
            mn += v1(i) * f(i) - alpha * g(i) * (c(i) - e(i));
        }
        l = ln / o;
        m = mn / o;
        t = 1.0;
    } else if (isw != 1 && it > 1) {
        t = 1.0;
    }
    double qa = 0.0, qb = 0.0, qc = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const double pi = v4(i) * (lambda_ - 1.0) + a(i) - b(i);
        const double oi = t * v3(i) + m * v1(i) + alpha * g(i);
        const double ui = alpha * v2(i) + l * v1(i);
        qa += ui * ui + r * v4(i) * v4(i);
        qb += 2.0 * (ui * oi + r * v4(i) * pi);
        qc += oi * oi + r * pi * pi;
    }
    qc -= arc;
    const double disc = qb * qb - 4.0 * qa * qc;
    if (disc < 0.0) {
        fwrite(esexe.listing_unit,
               "(////,10X,'* * * DISCRIMINANT NEGATIF DANS LE S-P CLAMDA * * *',//,10X,'     ARRET DU PROGRAMME "
               "A L ITERATION NUMERO :',I6)",
               it);
        ierr = 1;
        return;
    }
    const double x1 = (-qb - std::sqrt(disc)) / (2.0 * qa);
    const double x2 = (std::sqrt(disc) - qb) / (2.0 * qa);
    double x = x2;
    if (lambda_ + x2 > 1.0) {
        x = 1.0 - lambda_;
        lambda_ = 1.0;
    } else {
        lambda_ += x2;
    }
    if (plas.imet != 17) {
        out = (l * x + m) / alpha;
        for (int32_t i = 1; i <= n; ++i) g(i) = (out * v1(i) + g(i) + x * v2(i)) * alpha;
    }
    if (esexe.mexe > 4) fwrite(esexe.listing_unit, "(5X,I5,5E12.5)", it, arc, x1, x2, x, lambda_);
}

void caldfp(FView<double> a, FView<double> b, FView<double> c, FView<double> v1, FView<double> v2,
            FView<double> v3, FView<double> v4, FView<double> wk, int32_t n, FView<int32_t> mask) {
    if (n <= 0) return;
    const int32_t imet = plas.imet;
    if (imet <= 10) {
        for (int32_t k = 1; k <= n; ++k) a(k) = b(k);
    } else if (imet == 11) {
        // Secant factor s = sum((V4 - V3) A) / sum((V2 - V3) A) on the previous
        // correction, bounded to [1/c, c] (c = gdpla real 1) as the arc-length
        // factor ALPHA is: near a limit load the quotient overshoots and the
        // iterations diverge.  A quotient without a value (a zero
        // denominator) keeps the previous correction (s = 1).
        double num = 0.0, den = 0.0;
        for (int32_t k = 1; k <= n; ++k) {
            num += (v4(k) - v3(k)) * a(k);
            den += (v2(k) - v3(k)) * a(k);
        }
        const double c = std::max(gdpla.word(1), 1.0);
        double s = den != 0.0 ? num / den : 1.0;
        if (std::isnan(s)) s = 1.0;
        s = std::clamp(s, 1.0 / c, c);
        for (int32_t k = 1; k <= n; ++k) a(k) = s * b(k);
    } else if (imet == 12) {
        double d = 0.0, av = 0.0, bv = 0.0;
        for (int32_t k = 1; k <= n; ++k) {
            d += a(k) * (v2(k) - v3(k));
            av += a(k) * v1(k);
            bv += (v2(k) - v3(k)) * b(k);
        }
        const double s = d != 0.0 ? (av - bv) / d : 0.0;
        for (int32_t k = 1; k <= n; ++k) a(k) = mask(k) != 0 ? b(k) : s * a(k) + b(k);
    } else if (imet == 13) {
        double d = 0.0, wv = 0.0;
        for (int32_t k = 1; k <= n; ++k) {
            wk(k) = a(k) - c(k) + b(k);
            d += wk(k) * (v2(k) - v3(k));
            wv += wk(k) * v1(k);
        }
        const double s = d != 0.0 ? wv / d : 0.0;
        for (int32_t k = 1; k <= n; ++k) a(k) = mask(k) != 0 ? b(k) : s * wk(k) + b(k);
    } else if (imet == 15) {
        // A := s (A - C + B) + B with s = sum(A B) / sum((C - B) A); a zero
        // denominator (C = B among others) gives A := B, as s = 0 would.
        double num = 0.0, den = 0.0;
        for (int32_t k = 1; k <= n; ++k) {
            wk(k) = a(k) - c(k) + b(k);
            num += a(k) * b(k);
            den += (c(k) - b(k)) * a(k);
        }
        if (den != 0.0) {
            const double s = num / den;
            for (int32_t k = 1; k <= n; ++k) a(k) = s * wk(k) + b(k);
        } else {
            for (int32_t k = 1; k <= n; ++k) a(k) = b(k);
        }
    }
    // IMET 14 and above 15: A keeps the newest correction.
}

void accelr(FView<double> u1, FView<double> u2, FView<double> u3, FView<double> a4, FView<double> a5,
            FView<double> a6, FView<double> a7, FView<double> src, int32_t n, FView<int32_t> flags) {
    if (bfgs.iter > 5) {
        for (int32_t i = 1; i <= n; ++i) {
            u3(i) = u2(i);
            u2(i) = u1(i);
            u1(i) = src(i);
        }
        caldfp(u1, u2, u3, a4, a5, a6, a7, src, n, flags);
        return;
    }
    for (int32_t i = 1; i <= n; ++i) u2(i) = u1(i);
}

namespace {

// a(i, j) = sum over the nodes of x_i dN/dxi_j, l(i, j) the same of u_i.
template <int ND>
void derivative_sums(FView<double> x, FView<double> u, FView<double> dnsh, int32_t dnsh_offset, int32_t nnode,
                     Mat3 &a, Mat3 &l) {
    for (int32_t i = 1; i <= ND; ++i) {
        double sx[ND], su[ND];
#pragma GCC unroll 3
        for (int32_t j = 0; j < ND; ++j) sx[j] = su[j] = 0.0;
        for (int32_t node = 1; node <= nnode; ++node) {
            const double xi = x(i + ND * (node - 1)), ui = u(i + ND * (node - 1));
#pragma GCC unroll 3
            for (int32_t j = 0; j < ND; ++j) {
                const double d = dnsh(dnsh_offset + j + 1 + ND * (node - 1));
                sx[j] += xi * d;
                su[j] += ui * d;
            }
        }
#pragma GCC unroll 3
        for (int32_t j = 0; j < ND; ++j) {
            a(i, j + 1) = sx[j]; // dx_i/dxi_j
            l(i, j + 1) = su[j]; // du_i/dxi_j
        }
    }
}

} // namespace

void caldef(FView<double> x, FView<double> u, int32_t iaxi, FView<double> nsh, FView<double> dnsh, Tensor &eps,
            int32_t ndim, int32_t nsh_offset, int32_t dnsh_offset, int32_t nnode) {
    // dN_n/dxi_j at dnsh(dnsh_offset + j + ndim (n - 1)); N_n at nsh(nsh_offset + n).
    auto dn = [&](int32_t j, int32_t node) { return dnsh(dnsh_offset + j + ndim * (node - 1)); };
    Mat3 a, l, ainv;
    // The sums of one row side by side in registers (each over the nodes in
    // turn), so that their chains of additions overlap.
    if (ndim == 3) {
        derivative_sums<3>(x, u, dnsh, dnsh_offset, nnode, a, l);
    } else if (ndim == 2) {
        derivative_sums<2>(x, u, dnsh, dnsh_offset, nnode, a, l);
    } else {
        for (int32_t i = 1; i <= ndim; ++i)
            for (int32_t j = 1; j <= ndim; ++j) {
                double sx = 0.0, su = 0.0;
                for (int32_t node = 1; node <= nnode; ++node) {
                    sx += x(i + ndim * (node - 1)) * dn(j, node);
                    su += u(i + ndim * (node - 1)) * dn(j, node);
                }
                a(i, j) = sx;
                l(i, j) = su;
            }
    }
    if (ndim == 2) {
        const double det = a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1);
        ainv(1, 1) = a(2, 2) / det;
        ainv(2, 2) = a(1, 1) / det;
        ainv(1, 2) = -a(1, 2) / det;
        ainv(2, 1) = -a(2, 1) / det;
    } else {
        Tensor t;
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) t(i, j) = a(i, j);
        double det = 0.0;
        int32_t singular = 0;
        invers(t, det, singular);
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j) ainv(i, j) = t(i, j);
    }
    Tensor grad;
    for (int32_t i = 1; i <= ndim; ++i)
        for (int32_t k = 1; k <= ndim; ++k) {
            double s = 0.0;
            for (int32_t j = 1; j <= ndim; ++j) s += l(i, j) * ainv(j, k);
            grad(i, k) = s;
        }
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) eps(i, j) = (grad(i, j) + grad(j, i)) / 2.0;
    if (iaxi == 2) {
        double ur = 0.0, rr = 0.0;
        for (int32_t node = 1; node <= nnode; ++node) {
            ur += nsh(nsh_offset + node) * u(1 + ndim * (node - 1));
            rr += nsh(nsh_offset + node) * x(1 + ndim * (node - 1));
        }
        eps(3, 3) = ur / rr; // hoop strain u_r / r
    }
}

void caldim(FView<double> x, FView<double> vprop, FView<int32_t> kprop, FView<double> nsh, int32_t nsh_offset,
            double &z, int32_t ndim, int32_t nnode) {
    double y = 0.0, zz = 0.0;
    for (int32_t node = 1; node <= nnode; ++node) {
        y += nsh(nsh_offset + node) * x(2 + ndim * (node - 1));
        if (ndim == 3) zz += nsh(nsh_offset + node) * x(3 + ndim * (node - 1));
    }
    const int32_t imod = kprop(1);
    if (imod == 25 || imod == 40) z = ndim == 3 ? zz : y;
    if (imod == 59) z = vprop(4) * y + vprop(5);
}

void calf1(const Tensor &sig, Tensor &s, double &mp, double &q, double &f, double alpha, double k) {
    const double p = (sig(1, 1) + sig(2, 2) + sig(3, 3)) / 3.0;
    mp = -p;
    s = sig;
    for (int32_t i = 1; i <= 3; ++i) s(i, i) -= p;
    q = std::sqrt(contract(s, s));
    f = q - alpha * mp - k;
}

void tplane(FView<double> vprop, double &e, double &nu, int32_t inat, int32_t imod, double z) {
    if (imod == 2 && inat == 3) {
        wlig("l+e", " ");
        wlig("l+e", "      INAT = 3 contrainte plane");
        wlig("l+e", "               plane stress");
        ervali("TPLANE", "IMOD", 2);
    }
    if (imod == 25) {
        e = vprop(2) + z * vprop(4);
        nu = vprop(3) + z * vprop(5);
        return;
    }
    if (imod == 44) return;
    e = vprop(2);
    nu = vprop(3);
    if (inat == 3) {
        // Equivalent plane-strain moduli: plane-strain formulas then give
        // plane-stress behaviour.
        const double e0 = e, nu0 = nu;
        e = e0 * (1.0 + 2.0 * nu0) / ((1.0 + nu0) * (1.0 + nu0));
        nu = nu0 / (1.0 + nu0);
    }
}

void cbeta(FView<double> u, FView<double> du, FView<double> r, FView<double> s, FView<double> t, int32_t n) {
    double f = 0.0, g = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        f += du(i) * (s(i) - t(i));
        g += du(i) * r(i) - (s(i) - t(i)) * u(i);
    }
    double beta = g / f;
    if (std::abs(beta) > 0.5) beta = 0.0;
    for (int32_t i = 1; i <= n; ++i) u(i) += beta * du(i);
}

void glamd1(FView<double> ui, FView<double> up, FView<double> uj, FView<double> p, double amdat, FView<double> q,
            FView<double> f0, FView<double> f1, FView<double> f2, FView<double> res, double alpha, double &beta,
            double ratio, double arc, int32_t n, FView<double> ur, int32_t iter, FView<double> du, FView<double> bb,
            double &lamda, int32_t count, int32_t &failed) {
    failed = 0;
    for (int32_t i = 1; i <= n; ++i) res(i) = amdat * p(i) + q(i) - f2(i);
    // Secant coefficients of the previous correction: ui B + alpha up is the
    // displacement per unit of lamda, ui C + alpha ur (+ uj) the displacement
    // at lamda = 0.
    double b = 0.0, c = 0.0, e = 0.0;
    if (iter > 1) {
        double t = 0.0, bp = 0.0, bd = 0.0, cp = 0.0, cd = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            const double df = f1(i) - f2(i);
            t += ui(i) * df;
            bp += ui(i) * p(i);
            bd += up(i) * df;
            cp += ui(i) * (amdat * p(i) + q(i) - f1(i));
            cd += ur(i) * df;
        }
        // A previous correction that did no work on the change of internal
        // forces gives no secant: the step goes on from the increment alone.
        if (t != 0.0) {
            b = (bp - alpha * bd) / t;
            c = (cp - alpha * cd) / t;
        }
        e = 1.0;
    }
    // ratio |d + L w|^2 + |g + L P|^2 = arc, that is A1 L^2 + 2 B1 L + C1 = 0.
    double a1 = 0.0, b1 = 0.0, c1 = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const double w = b * ui(i) + alpha * up(i);
        bb(i) = w;
        const double d = e * uj(i) + c * ui(i) + alpha * ur(i);
        const double g = amdat * p(i) + q(i) - f0(i);
        a1 += ratio * w * w + p(i) * p(i);
        b1 += ratio * d * w + p(i) * g;
        c1 += ratio * d * d + g * g;
    }
    c1 -= arc;
    if (b1 * b1 >= a1 * c1) {
        const double r = std::sqrt(b1 * b1 - a1 * c1);
        const double l1 = (r - b1) / a1, l2 = (-b1 - r) / a1;
        // The root whose step follows the previous increment; the first on a tie.
        double p1 = 0.0, p2 = 0.0;
        for (int32_t i = 1; i <= n; ++i) {
            p1 += du(i) * l1 * bb(i);
            p2 += du(i) * l2 * bb(i);
        }
        lamda = p2 > p1 ? l2 : l1;
    } else {
        if (count > 50) {
            failed = 1;
            return;
        }
        lamda = 0.0;
    }
    beta = (b * lamda + c) / alpha;
    if (beta > gdpla.word(4)) beta = gdpla.word(4);
    if (beta < gdpla.word(5)) beta = gdpla.word(5);
    // Caps on the load level: word 3 once while word 6 is not 1, then word 2.
    if (amdat + lamda >= gdpla.word(3) && gdpla.word(6) != 1.0) {
        lamda = gdpla.word(3) - amdat;
        gdpla.word(6) = 1.0;
    }
    if (amdat + lamda >= gdpla.word(2)) lamda = gdpla.word(2) - amdat;
    for (int32_t i = 1; i <= n; ++i) ui(i) = alpha * (beta * ui(i) + ur(i) + lamda * up(i));
}

} // namespace voran
