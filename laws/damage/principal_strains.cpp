// Laws of the extra options of the 3D solids, evaluated on the total small
// strain of a point (they keep no state), and the 3 x 3 symmetric eigen
// decomposition that the laws on principal strains use.
//
// Component order of strain and stress vectors: xx, yy, zz, xy, xz, yz, the
// shear strains engineering.  D: 6 x 6 by columns in that order.  E and the
// polynomial coefficients are in the data's stress unit; tension positive.
#include "laws/damage/solid_options.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/sorting_random.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "records/fe.hpp"
#include "records/model_arrays.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace voran {

namespace {

constexpr int32_t kSweeps = 50;
constexpr double kSmall = 1e-10;

// The group of the element being computed (record assmie), "?" outside an
// element loop.
std::string current_group() {
    const int32_t e = assmie.element;
    const bool known = model::kpgre.allocated() && e >= model::kpgre.lower() && e <= model::kpgre.upper();
    return known ? std::to_string(model::kpgre(e)) : "?";
}

// G and lambda of laws 1 and 2.  nu = 0.5 or -1 has no Lame constants and
// nu outside (-1, 0.5) no stable material: refused, naming the group.
void lame(FView<double> vprop, const char *routine, double &g, double &lambda) {
    const double e = vprop(2), nu = vprop(3);
    if (!(nu > -1.0 && nu < 0.5)) {
        const std::string name(routine), group = current_group(), value = fformat1("(1P,E13.5)", nu);
        stop_at_once({" STOP : " + name + " - groupe " + group + " : coefficient de Poisson" + value +
                          " hors de ]-1, 0.5[",
                      " STOP : " + name + " - group " + group + ": Poisson's ratio" + value +
                          " outside (-1, 0.5)"});
    }
    g = e * 0.5 / (1.0 + nu);
    lambda = e * nu / (1.0 + nu) / (1.0 - 2.0 * nu);
}

// x <- x - s (y + x tau), y <- y + s (x - y tau).
void rotate(double &x, double &y, double s, double tau) {
    const double gx = x, hy = y;
    x = gx - s * (hy + gx * tau);
    y = hy + s * (gx - hy * tau);
}

// Polynomial coefficients of laws 3 and 4 (a: principal, b: volumetric).
constexpr std::array<double, 5> kA3{1.8037e17, 9.51e14, 2.89e12, -5.9456e8, 1.42e7};
constexpr std::array<double, 5> kB3{7.1e17, 3.187e15, 7.514e12, 1.534e9, 1.85e7};
constexpr std::array<double, 5> kA4{1.8032997316819e17, 9.5090765905e14, 2.89017052e12, -5.9456e8, 1.42e7};
constexpr std::array<double, 5> kB4{7.10114129009e17, 3.18690206281e15, 7.51426375e12, 1.53412e9, 1.85e7};

void coef_of(const std::array<double, 5> &a, double e, double &es, double &et) {
    std::array<double, 5> c = a;
    coef(FView<double>(c.data(), 5), e, es, et);
}

} // namespace

void eigsrt(FView<double> d, FView<double> v, int32_t n) {
    for (int32_t i = 1; i <= n - 1; ++i) {
        int32_t k = i;
        double p = d(i);
        for (int32_t j = i + 1; j <= n; ++j)
            if (d(j) >= p) {
                k = j;
                p = d(j);
            }
        if (k == i) continue;
        d(k) = d(i);
        d(i) = p;
        for (int32_t j = 1; j <= n; ++j) std::swap(v(j, i, 3), v(j, k, 3));
    }
}

bool jacobi3_sweeps(FView<double> a_in, FView<double> n1, FView<double> r1, FView<double> n2, FView<double> r2,
                    FView<double> n3, FView<double> r3, FView<double> q12, FView<double> q13, FView<double> q23,
                    FView<double> d, int32_t &nrot) {
    std::array<double, 9> aw{}, vw{};
    FView<double> a(aw.data(), 9), v(vw.data(), 9);
    for (int32_t k = 1; k <= 9; ++k) a(k) = a_in(k);
    std::array<double, 3> b{}, z{};
    for (int32_t i = 1; i <= 3; ++i) {
        v(i, i, 3) = 1.0;
        b[i - 1] = a(i, i, 3);
        d(i) = b[i - 1];
    }
    nrot = 0;
    for (int32_t sweep = 1; sweep <= kSweeps; ++sweep) {
        const double sm = std::fabs(a(1, 2, 3)) + std::fabs(a(1, 3, 3)) + std::fabs(a(2, 3, 3));
        if (sm < kSmall) {
            eigsrt(d, v, 3);
            FView<double> nk[3] = {n1, n2, n3}, rk[3] = {r1, r2, r3};
            for (int32_t k = 1; k <= 3; ++k) {
                for (int32_t i = 1; i <= 3; ++i)
                    for (int32_t j = 1; j <= 3; ++j) nk[k - 1](i, j, 3) = v(i, k, 3) * v(j, k, 3);
                const double x = v(1, k, 3), y = v(2, k, 3), zz = v(3, k, 3);
                FView<double> r = rk[k - 1];
                r(1) = x * x;
                r(2) = y * y;
                r(3) = zz * zz;
                r(4) = x * y;
                r(5) = x * zz;
                r(6) = y * zz;
            }
            const auto pair = [&](FView<double> q, int32_t i, int32_t j) {
                const double xi = v(1, i, 3), yi = v(2, i, 3), zi = v(3, i, 3);
                const double xj = v(1, j, 3), yj = v(2, j, 3), zj = v(3, j, 3);
                q(1) = 2.0 * xi * xj;
                q(2) = 2.0 * yi * yj;
                q(3) = 2.0 * zi * zj;
                q(4) = xi * yj + xj * yi;
                q(5) = xi * zj + xj * zi;
                q(6) = yi * zj + yj * zi;
            };
            pair(q12, 1, 2);
            pair(q13, 1, 3);
            pair(q23, 2, 3);
            return true;
        }
        const double tresh = sweep < 4 ? 0.2 * sm / 9.0 : kSmall;
        for (int32_t p = 1; p <= 2; ++p)
            for (int32_t q = p + 1; q <= 3; ++q) {
                const double apq = a(p, q, 3);
                const double g = 100.0 * std::fabs(apq);
                if (sweep > 4 && g < kSmall * std::fabs(d(p)) && g < kSmall * std::fabs(d(q))) {
                    a(p, q, 3) = 0.0;
                    continue;
                }
                if (!(std::fabs(apq) > tresh)) continue;
                double h = d(q) - d(p);
                double t;
                if (g >= kSmall * std::fabs(h)) {
                    const double theta = 0.5 * h / apq;
                    t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                    if (theta < 0.0) t = -t;
                } else {
                    t = apq / h;
                }
                const double c = 1.0 / std::sqrt(1.0 + t * t), s = t * c, tau = s / (1.0 + c);
                h = t * apq;
                z[p - 1] -= h;
                z[q - 1] += h;
                d(p) -= h;
                d(q) += h;
                a(p, q, 3) = 0.0;
                for (int32_t j = 1; j <= p - 1; ++j) rotate(a(j, p, 3), a(j, q, 3), s, tau);
                for (int32_t j = p + 1; j <= q - 1; ++j) rotate(a(p, j, 3), a(j, q, 3), s, tau);
                for (int32_t j = q + 1; j <= 3; ++j) rotate(a(p, j, 3), a(q, j, 3), s, tau);
                for (int32_t j = 1; j <= 3; ++j) rotate(v(j, p, 3), v(j, q, 3), s, tau);
                ++nrot;
            }
        for (int32_t i = 1; i <= 3; ++i) {
            b[i - 1] += z[i - 1];
            d(i) = b[i - 1];
            z[i - 1] = 0.0;
        }
    }
    return false;
}

void jacobi3(FView<double> a_in, FView<double> n1, FView<double> r1, FView<double> n2, FView<double> r2,
             FView<double> n3, FView<double> r3, FView<double> q12, FView<double> q13, FView<double> q23,
             FView<double> d) {
    int32_t nrot = 0;
    if (jacobi3_sweeps(a_in, n1, r1, n2, r2, n3, r3, q12, q13, q23, d, nrot)) return;
    // No convergence: zero directions would give a zero stress and a zero
    // matrix at the point and let the run go on with them; stop instead,
    // showing the tensor.
    lwrite(6, nrot);
    lwrite(6, std::string("TROP D ITERATIONS DANS JACOBI"));
    std::vector<std::string> lines;
    for (int32_t i = 1; i <= 3; ++i)
        lines.push_back(fformat1("(1X,1P,3E24.16)", a_in(i, 1, 3), a_in(i, 2, 3), a_in(i, 3, 3)));
    lines.push_back(" STOP : JACOBI3 - groupe " + current_group() +
                    " : pas de convergence des valeurs propres du tenseur ci-dessus");
    lines.push_back(" STOP : JACOBI3 - group " + current_group() +
                    ": the eigenvalues of the tensor above do not converge");
    stop_at_once(lines);
}

void elas02(FView<double> d, FView<double> sig, FView<double> eps, FView<double> vprop) {
    double g = 0.0, lambda = 0.0;
    lame(vprop, "ELAS02", g, lambda);
    for (int32_t k = 1; k <= 36; ++k) d(k) = 0.0;
    for (int32_t i = 1; i <= 3; ++i) {
        for (int32_t j = 1; j <= 3; ++j) d(i, j, 6) = lambda;
        d(i, i, 6) = lambda + 2.0 * g;
        d(i + 3, i + 3, 6) = g;
    }
    for (int32_t i = 1; i <= 6; ++i) {
        double s = 0.0;
        for (int32_t j = 1; j <= 6; ++j) s += d(i, j, 6) * eps(j);
        sig(i) = s;
    }
}

void coef(FView<double> a, double e, double &es, double &et) {
    const double x = -std::fabs(e);
    const double x2 = x * x, x3 = x2 * x, x4 = x3 * x;
    es = a(1) * x4 + a(2) * x3 + a(3) * x2 + a(4) * x + a(5);
    et = 5.0 * a(1) * x4 + 4.0 * a(2) * x3 + 3.0 * a(3) * x2 + 2.0 * a(4) * x + a(5);
}

void sigmaa(FView<double> e, FView<double> s, FView<double> dp, FView<double> vprop, FView<double> g) {
    for (int32_t i = 1; i <= 3; ++i) {
        s(i) = 0.0;
        g(i) = 0.0;
    }
    for (int32_t k = 1; k <= 9; ++k) dp(k) = 0.0;
    const double law = vprop(4);
    const double t = e(1) + e(2) + e(3);
    if (law == 2.0) {
        double gm = 0.0, lambda = 0.0;
        lame(vprop, "SIGMAA", gm, lambda);
        const double ht = hside1(-t);
        for (int32_t i = 1; i <= 3; ++i) {
            const double hi = hside1(-e(i));
            s(i) = hi * 2.0 * gm * e(i) + ht * lambda * t;
            g(i) = hi * 2.0 * gm;
            for (int32_t j = 1; j <= 3; ++j) dp(i, j, 3) = ht * lambda;
            dp(i, i, 3) = ht * lambda + hi * 2.0 * gm;
        }
    } else if (law == 3.0 || law == 4.0) {
        const bool cut = law == 4.0;
        double ks = 0.0, kt = 0.0;
        coef_of(cut ? kB4 : kB3, t, ks, kt);
        const double ht = cut ? hside1(-t) : 1.0;
        for (int32_t i = 1; i <= 3; ++i) {
            double es = 0.0, et = 0.0;
            coef_of(cut ? kA4 : kA3, e(i), es, et);
            // Law 3 doubles its principal moduli, law 4 does not.
            const double hi = cut ? hside1(-e(i)) : 2.0;
            s(i) = hi * es * e(i) + ht * ks * t;
            g(i) = hi * et;
            for (int32_t j = 1; j <= 3; ++j) dp(i, j, 3) = ht * kt;
            dp(i, i, 3) = hi * et + ht * kt;
        }
    }
    // Any other L (a non-integer between 2 and 4): no law, zeros.
}

void step2dn(FView<double> d, FView<double> sig, FView<double> eps, FView<double> vprop) {
    std::array<double, 9> tw{}, nw1{}, nw2{}, nw3{}, dpw{};
    std::array<double, 6> rw1{}, rw2{}, rw3{}, qw12{}, qw13{}, qw23{};
    std::array<double, 3> ew{}, sw{}, gw{};
    FView<double> t(tw.data(), 9), dp(dpw.data(), 9), e(ew.data(), 3), s(sw.data(), 3), gv(gw.data(), 3);
    FView<double> r[3] = {FView<double>(rw1.data(), 6), FView<double>(rw2.data(), 6), FView<double>(rw3.data(), 6)};
    FView<double> q12(qw12.data(), 6), q13(qw13.data(), 6), q23(qw23.data(), 6);
    mat2vec(t, eps, 1);
    jacobi3(t, FView<double>(nw1.data(), 9), r[0], FView<double>(nw2.data(), 9), r[1], FView<double>(nw3.data(), 9),
            r[2], q12, q13, q23, e);
    sigmaa(e, s, dp, vprop, gv);
    // Pair moduli: the chord (s_i - s_j)/(e_i - e_j) where the principal
    // strains are distinct enough, the tangent g of the pair otherwise.
    const auto pair_modulus = [&](int32_t i, int32_t j, double fallback) {
        const double ai = std::fabs(e(i)), aj = std::fabs(e(j));
        const double de = e(i) - e(j);
        if (std::fabs(de) >= 1e-6 * std::max(ai, aj) && (ai >= kSmall || aj >= kSmall)) return (s(i) - s(j)) / de;
        return fallback;
    };
    const double g12 = pair_modulus(1, 2, gv(1)), g13 = pair_modulus(1, 3, gv(1)), g23 = pair_modulus(2, 3, gv(2));
    for (int32_t k = 1; k <= 6; ++k) sig(k) = s(1) * r[0](k) + s(2) * r[1](k) + s(3) * r[2](k);
    // D = sum Dp(i, j) R_i R_j^T + 1/2 sum G_ij Q_ij Q_ij^T.  Q_ij^T eps is
    // twice the shear strain of the pair (i, j) and Q_ij as a stress is the
    // symmetric dyad n_i n_j + n_j n_i, so the chord (s_i - s_j)/(e_i - e_j)
    // enters with a half; without it the fully compressed cut-off law (whose
    // stress is law 1's) would have twice the elastic shear stiffness.
    for (int32_t a = 1; a <= 6; ++a)
        for (int32_t b = 1; b <= 6; ++b) {
            double v = 0.0;
            for (int32_t i = 1; i <= 3; ++i)
                for (int32_t j = 1; j <= 3; ++j) v += dp(i, j, 3) * r[i - 1](a) * r[j - 1](b);
            v += 0.5 * (g12 * q12(a) * q12(b) + g13 * q13(a) * q13(b) + g23 * q23(a) * q23(b));
            d(a, b, 6) = v;
        }
}

void etap2(FView<double> d, FView<double> sig, FView<double> eps, FView<double> vprop, FView<double> values) {
    (void)values;
    const double k = static_cast<double>(0.8f) * vprop(2);
    const bool law13 = vprop(4) == 13.0;
    for (int32_t i = 1; i <= 36; ++i) d(i) = 0.0;
    for (int32_t i = 1; i <= 3; ++i) {
        for (int32_t j = 1; j <= 3; ++j) d(i, j, 6) = k;
        d(i, i, 6) = law13 ? k * (2.0 + hside1(-eps(i))) : 3.0 * k;
        d(i + 3, i + 3, 6) = k;
    }
    for (int32_t i = 1; i <= 6; ++i) {
        double s = 0.0;
        for (int32_t j = 1; j <= 6; ++j) s += d(i, j, 6) * eps(j);
        sig(i) = s;
    }
    if (law13) return;
    // Law 12 softens every tensile component and its row by 0.9.
    const double soft = static_cast<double>(0.9f);
    for (int32_t i = 1; i <= 6; ++i) {
        if (!(sig(i) > 0.0)) continue;
        sig(i) *= soft;
        for (int32_t j = 1; j <= 6; ++j) d(i, j, 6) *= soft;
    }
}

bool option_law(FView<double> d, FView<double> sig, FView<double> eps, FView<double> vprop, FView<double> values) {
    const double law = vprop(4);
    if (law == 1.0) {
        elas02(d, sig, eps, vprop);
    } else if (law >= 2.0 && law <= 4.0) {
        step2dn(d, sig, eps, vprop);
    } else if (law >= 5.0) {
        etap2(d, sig, eps, vprop, values);
    } else {
        return false;
    }
    return true;
}

} // namespace voran
