// Permeability of the one-fluid models of families 45 and 46 at a point:
// the intrinsic tensor of the group, the relative permeability of the
// unsaturated model 77, the growth of the permeability along the principal
// plastic directions (IMNL 1 to 6) and the fluid viscosity's dependence on
// the temperature (IMNL 7 and 24); with the saturation curve of model 77
// and the principal directions of a symmetric 3 x 3 tensor.
//
// Tensors are 3 x 3 by columns; suctions and pressures in Pa, densities in
// kg/m3, temperatures in degrees Celsius.
#include "laws/porous/porous_media.hpp"

#include "fe/element_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace voran {

namespace {

// Saturation law of model 77: S = 1 - a (s/gamma)^m up to the junction
// suction s* = 2.4 gamma, continued by a hyperbola of the same value and
// slope beyond it.
constexpr double kA = 0.096863;
constexpr double kM = 2.4279495;
constexpr double kM1 = 1.4279495;
constexpr double kAm = 0.2351784724185;
constexpr double kJunction = 2.4;

double unit_weight(FView<double> vprop) { return 9.80665 * vprop(4); }

double junction_saturation() { return 1.0 - kA * std::pow(kJunction, kM); }

// Slope magnitude of the curve at s*, per unit suction.
double junction_slope(double gamma) { return kAm / gamma * std::pow(kJunction, kM1); }

// Liquid relative permeability at the junction saturation 0.77.
constexpr double kLiquidJunction = 0.45601237235409153;

} // namespace

void satur1(double &s_l, FView<double> vprop, int32_t imod, double s) {
    if (imod != 77) return;
    const double gamma = unit_weight(vprop);
    const double star = kJunction * gamma;
    if (s <= 0.0) {
        s_l = 1.0;
    } else if (s <= star) {
        s_l = 1.0 - kA * std::pow(s / gamma, kM);
    } else {
        const double ss = junction_saturation();
        s_l = ss * ss / (ss + junction_slope(gamma) * (s - star));
    }
}

void dsatu1(double &ds, FView<double> vprop, int32_t imod, double s) {
    if (imod != 77) return;
    const double gamma = unit_weight(vprop);
    const double star = kJunction * gamma;
    if (s <= 0.0) {
        ds = 0.0;
    } else if (s <= star) {
        ds = -(kAm / gamma) * std::pow(s / gamma, kM1);
    } else {
        const double ss = junction_saturation();
        const double q = junction_slope(gamma);
        const double x = ss / (ss + q * (s - star));
        ds = -q * x * x;
    }
}

void krls(double &kr, FView<double> vprop, int32_t imod, double s, int32_t phase) {
    if (imod != 77) return;
    double sat = 0.0;
    satur1(sat, vprop, imod, s);
    if (phase == 1) {
        kr = sat < 0.77 ? sat * kLiquidJunction / 0.77 : 1.0 - 2.207 * std::pow(1.0 - sat, 0.9529059);
    } else if (phase == 2) {
        if (sat > 0.2) {
            const double se = (sat - 0.2) / 0.8;
            kr = (1.0 - se) * (1.0 - se) * (1.0 - std::pow(se, 1.6666666666666667));
        } else {
            kr = 1.0;
        }
    }
}

void kpl(std::array<double, 3> &dk, FView<double> vprop, const std::array<double, 3> &principal, double phi, int32_t n,
         int32_t imnl) {
    const double km = vprop(n + 1), limit = vprop(n + 2);
    std::array<double, 3> c{};
    if (imnl == 6) {
        // The plastic porosity opens every direction alike.
        if (phi > 0.0) c.fill(0.5 * km * std::min(phi / limit, 1.0));
    } else if (imnl >= 1 && imnl <= 5) {
        for (std::size_t m = 0; m < 3; ++m) {
            const double e = principal[m];
            if (e <= 0.0) continue;
            const double r = e < limit ? e / limit : 1.0;
            switch (imnl) {
            case 1: c[m] = km * r; break;
            case 2: c[m] = km * std::pow(r, vprop(n + 3)); break;
            case 3: c[m] = km * r * r * r; break;
            case 4: {
                const double alpha = vprop(n + 3);
                c[m] = std::abs(alpha) <= 1e-8 ? km * r : km * (std::exp(alpha * r) - 1.0) / (std::exp(alpha) - 1.0);
                break;
            }
            case 5: c[m] = km * std::pow(r, 5); break;
            default: break;
            }
        }
    }
    // An opening normal to one direction makes the medium more permeable
    // along the two directions of its plane.
    dk = {c[1] + c[2], c[2] + c[0], c[0] + c[1]};
}

void knl(Tensor &k, FView<double> vprop, FView<int32_t> kprop, const Tensor &, double p, double theta,
         const Tensor &epsp, double mp, int32_t d) {
    const int32_t imod = kprop(1);
    const int32_t imnl = porous_nl_type(kprop, d);
    const int32_t n = porous_nl_base(kprop, d);
    k = Tensor{};
    if (imod <= 0) return;

    const int32_t first = imod == 2 ? (d == 2 ? 11 : 12) : 7;
    for (int32_t i = 1; i <= d; ++i)
        for (int32_t j = i; j <= d; ++j) {
            const int32_t f = j - i;
            k(i, j) = k(j, i) = vprop(first - 1 + f * (2 * d + 1 - f) / 2 + i);
        }

    if (imod == 77) {
        const double p0g = vprop(17);
        double kr = 0.0;
        if (p0g < 0.0)
            krls(kr, vprop, imod, p0g + p, 2);
        else
            krls(kr, vprop, imod, p0g - p, 1);
        for (int32_t i = 1; i <= d; ++i)
            for (int32_t j = 1; j <= d; ++j) k(i, j) *= kr;
    }

    if (imnl >= 1 && imnl <= 6) {
        std::array<double, 3> values{};
        Mat3 g;
        if (d == 2) {
            FArray<double> s(3);
            s(1) = epsp(1, 1);
            s(2) = epsp(2, 2);
            s(3) = epsp(1, 2);
            diago2(s.view());
            const double a = s(3) * std::numbers::pi / 180.0;
            values = {s(1), s(2), epsp(3, 3)};
            g(1, 1) = std::cos(a);
            g(2, 1) = std::sin(a);
            g(1, 2) = -std::sin(a);
            g(2, 2) = std::cos(a);
            g(3, 3) = 1.0;
        } else {
            dirp3(epsp, values, g);
        }
        std::array<double, 3> dk{};
        kpl(dk, vprop, values, mp, n, imnl);
        for (int32_t i = 1; i <= 3; ++i)
            for (int32_t j = 1; j <= 3; ++j)
                for (int32_t m = 1; m <= 3; ++m) k(i, j) += dk[static_cast<std::size_t>(m - 1)] * g(i, m) * g(j, m);
    }

    if (imnl == 7 || imnl == 24) {
        // log10(mu(x)/mu(20)) = -h(x), x in degrees Celsius: k scales with
        // mu(T_ref)/mu(T).
        auto h = [](double x) { return (0.001053 * (x - 20.0) * (x - 20.0) - 1.3272 * (20.0 - x)) / (x + 105.0); };
        const double tref = vprop(imnl == 7 ? n + 1 : n + 4);
        const double t = vprop(n + 2) + theta;
        const double factor = std::pow(10.0, h(t) - h(tref));
        for (int32_t i = 1; i <= 9; ++i) k(i) *= factor;
    }
}

void dirp3(const Tensor &t, std::array<double, 3> &values, Mat3 &vectors) {
    Mat3 a;
    double mx = 0.0, dg = 0.0, upper = 0.0;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j) {
            a(i, j) = t(i, j);
            mx = std::max(mx, std::abs(t(i, j)));
            if (i == j) dg = std::max(dg, std::abs(t(i, j)));
            if (i <= j) upper = std::max(upper, std::abs(t(i, j)));
        }
    double sc = dg;
    if (dg < 1e-10 * mx && upper > 1e-10 * mx) sc = upper;
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t j = 1; j <= 3; ++j)
            if (i != j && std::abs(a(i, j)) <= 1e-5 * mx) a(i, j) = 0.0;

    Mat3 v;
    for (int32_t i = 1; i <= 3; ++i) v(i, i) = 1.0;
    std::array<double, 3> est{a(1, 1), a(2, 2), a(3, 3)};

    if (std::abs(a(1, 2)) + std::abs(a(1, 3)) + std::abs(a(2, 3)) > 1e-5 * upper) {
        // Generalised Jacobi on the pair (A, B = I), upper triangles only.
        Mat3 b;
        for (int32_t i = 1; i <= 3; ++i) b(i, i) = 1.0;
        std::array<double, 3> previous = est;
        // The coupling ratios are compared by magnitude: an indefinite tensor
        // has diagonal terms of both signs.
        auto ratio = [](double off, double d1, double d2) {
            const double r = std::abs(off * off / (d1 * d2));
            return r < 1e-16 ? 0.0 : r;
        };
        constexpr int32_t kPairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
        for (int32_t sweep = 1; sweep <= 15; ++sweep) {
            for (const auto &pair : kPairs) {
                const int32_t j = pair[0], k = pair[1];
                for (int32_t m : {j, k}) {
                    if (std::abs(a(m, m)) <= 1e-20) a(m, m) = 1e-10 * sc;
                    if (std::abs(b(m, m)) <= 1e-20) b(m, m) = 1e-10 * sc;
                }
                if (ratio(a(j, k), a(j, j), a(k, k)) < 1e-16 && ratio(b(j, k), b(j, j), b(k, k)) < 1e-16) continue;
                const double akk = a(k, k) * b(j, k) - b(k, k) * a(j, k);
                const double ajj = a(j, j) * b(j, k) - b(j, j) * a(j, k);
                const double ab = a(j, j) * b(k, k) - a(k, k) * b(j, j);
                const double check = std::max(0.0, (ab * ab + 4.0 * akk * ajj) / 4.0);
                const double root = std::sqrt(check);
                const double d1 = ab / 2.0 + root, d2 = ab / 2.0 - root;
                const double den = std::abs(d2) > std::abs(d1) ? d2 : d1;
                double ca = 0.0, cg = 0.0;
                if (den == 0.0) {
                    cg = -a(j, k) / a(k, k);
                } else {
                    ca = akk / den;
                    cg = -ajj / den;
                }
                // Rows and columns other than j and k, in the upper triangle.
                for (int32_t i = 1; i <= 3; ++i) {
                    if (i == j || i == k) continue;
                    auto up = [](Mat3 &m, int32_t r, int32_t c) -> double & { return r <= c ? m(r, c) : m(c, r); };
                    const double aj = up(a, i, j), bj = up(b, i, j), ak = up(a, i, k), bk = up(b, i, k);
                    up(a, i, j) = aj + cg * ak;
                    up(b, i, j) = bj + cg * bk;
                    up(a, i, k) = ak + ca * aj;
                    up(b, i, k) = bk + ca * bj;
                }
                const double ak = a(k, k), bk = b(k, k);
                a(k, k) = ak + 2.0 * ca * a(j, k) + ca * ca * a(j, j);
                b(k, k) = bk + 2.0 * ca * b(j, k) + ca * ca * b(j, j);
                a(j, j) = a(j, j) + 2.0 * cg * a(j, k) + cg * cg * ak;
                b(j, j) = b(j, j) + 2.0 * cg * b(j, k) + cg * cg * bk;
                a(j, k) = 0.0;
                b(j, k) = 0.0;
                for (int32_t i = 1; i <= 3; ++i) {
                    const double xj = v(i, j), xk = v(i, k);
                    v(i, j) = xj + cg * xk;
                    v(i, k) = xk + ca * xj;
                }
            }
            for (int32_t i = 1; i <= 3; ++i) est[static_cast<std::size_t>(i - 1)] = a(i, i) / b(i, i);
            // The change of an estimate is compared by magnitude, so that a
            // negative principal value converges like a positive one.
            bool done = true;
            for (std::size_t i = 0; i < 3; ++i)
                if (std::abs(est[i] - previous[i]) > 1e-6 * std::abs(previous[i])) done = false;
            for (const auto &pair : kPairs) {
                const int32_t j = pair[0], k = pair[1];
                if (ratio(a(j, k), a(j, j), a(k, k)) >= 1e-12 || ratio(b(j, k), b(j, j), b(k, k)) >= 1e-12)
                    done = false;
            }
            if (done) break;
            previous = est;
        }
        for (int32_t m = 1; m <= 3; ++m) {
            const double s = std::sqrt(b(m, m));
            for (int32_t i = 1; i <= 3; ++i) v(i, m) /= s;
        }
    }

    std::array<int32_t, 3> order{1, 2, 3};
    std::stable_sort(order.begin(), order.end(), [&](int32_t x, int32_t y) {
        return est[static_cast<std::size_t>(x - 1)] > est[static_cast<std::size_t>(y - 1)];
    });
    for (int32_t m = 1; m <= 3; ++m) {
        const int32_t src = order[static_cast<std::size_t>(m - 1)];
        double val = est[static_cast<std::size_t>(src - 1)];
        if (std::abs(val) < 1e-9 * sc) val = 0.0;
        values[static_cast<std::size_t>(m - 1)] = val;
        for (int32_t i = 1; i <= 3; ++i) vectors(i, m) = v(i, src);
    }
}

} // namespace voran
