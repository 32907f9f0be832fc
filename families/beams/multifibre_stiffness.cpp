// Multifibre beams: the stiffness of the fibres and of the element, and the
// geometric stiffness of the stored fibre stresses.
//
// Kinematics, xi = x / L: u linear; v, w and the rotation rx about x cubic
// (Hermite N1 = 1 - 3 xi^2 + 2 xi^3, N2 = L (xi - 2 xi^2 + xi^3),
// N3 = 3 xi^2 - 2 xi^3, N4 = L (xi^3 - xi^2)), v = N1 v1 + N2 rz1 + N3 v2 +
// N4 rz2, w = N1 w1 - N2 ry1 + N3 w2 - N4 ry2, rx = N1 rx1 + N3 rx2.  The
// axial strain of a fibre at (y, z) is
//   eps = u' - y v'' - z w'' + omega rx'',  omega = y Zc - z Yc,
// the warping about the torsion centre; the Saint-Venant torsion takes rx
// linear.  Every strain row is a polynomial of degree 2 at most in xi and
// the moduli vary linearly, so the integrals are exact sums of the moments
// of xi under a linear weight.
#include "families/beams/multifibre.hpp"

#include "kernel/lineio.hpp"
#include "kernel/stop.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace voran {

namespace {

// c0 + c1 xi, and c0 + c1 xi + c2 xi^2.
struct Linear {
    double c0 = 0.0, c1 = 0.0;
};
using Quadratic = std::array<double, 3>;
// One polynomial per degree of freedom (u1 ... rz2).
using StrainRow = std::array<Quadratic, 12>;
// A full 12 x 12 matrix, by columns.
using Matrix12 = std::array<double, 144>;

Quadratic product(const Linear &a, const Linear &b) { return {a.c0 * b.c0, a.c0 * b.c1 + a.c1 * b.c0, a.c1 * b.c1}; }
Quadratic constant(double c) { return {c, 0.0, 0.0}; }
Linear scaled(const Linear &a, double s) { return {a.c0 * s, a.c1 * s}; }

// Integral over [0, 1] of xi^m times the weight w1 (1 - xi) + w2 xi.
double moment(int32_t m, double w1, double w2) { return w1 / ((m + 1.0) * (m + 2.0)) + w2 / (m + 2.0); }

// out(i, j) += scale * integral of w(xi) a_i(xi) b_j(xi).
void add_integral(Matrix12 &out, const StrainRow &a, const StrainRow &b, double w1, double w2, double scale) {
    double m[5];
    for (int32_t k = 0; k < 5; ++k) m[k] = moment(k, w1, w2);
    for (std::size_t j = 0; j < 12; ++j)
        for (std::size_t i = 0; i < 12; ++i) {
            double v = 0.0;
            for (std::size_t p = 0; p < 3; ++p)
                for (std::size_t q = 0; q < 3; ++q) v += a[i][p] * b[j][q] * m[p + q];
            out[i + 12 * j] += scale * v;
        }
}

// The upper triangle of the 12 first rows and columns of k (order n).
void put_upper(FView<double> k, int32_t n, const Matrix12 &m) {
    for (int32_t j = 1; j <= 12; ++j)
        for (int32_t i = 1; i <= j; ++i) k(i + int64_t{n} * (j - 1)) = m[std::size_t(i - 1 + 12 * (j - 1))];
}

// Second derivatives of the Hermite functions as linear functions of xi.
struct Curvatures {
    Linear n1, n2, n3, n4;
    explicit Curvatures(double l)
        : n1{-6.0 / (l * l), 12.0 / (l * l)}, n2{-4.0 / l, 6.0 / l}, n3{6.0 / (l * l), -12.0 / (l * l)},
          n4{-2.0 / l, 6.0 / l} {}
};

// The axial strain row of a fibre line from (y0, z0) at node 1 to (yl, zl)
// at node 2.
StrainRow axial_row(double l, double y0, double z0, double yl, double zl, double yc, double zc) {
    const Curvatures d(l);
    const Linear y{y0, yl - y0}, z{z0, zl - z0};
    const Linear omega{y.c0 * zc - z.c0 * yc, y.c1 * zc - z.c1 * yc};
    const Linear my = scaled(y, -1.0), mz = scaled(z, -1.0);
    return {constant(-1.0 / l), product(my, d.n1), product(mz, d.n1), product(omega, d.n1), product(z, d.n2),
            product(my, d.n2), constant(1.0 / l), product(my, d.n3), product(mz, d.n3), product(omega, d.n3),
            product(z, d.n4), product(my, d.n4)};
}

// K = L^2 times the integral over xi of E B B^T, E from e1 to e2.
Matrix12 axial_stiffness(const StrainRow &b, double l, double e1, double e2, double scale) {
    Matrix12 k{};
    add_integral(k, b, b, e1, e2, scale * l * l);
    return k;
}

void straight_fibre(FView<double> k, int32_t n, double l, double y, double z, double yc, double zc, double e1,
                    double e2, double g1, double g2, double factor) {
    Matrix12 m = axial_stiffness(axial_row(l, y, z, y, z, yc, zc), l, e1, e2, 1.0);
    // Saint-Venant torsion of the fibre about the torsion centre.
    const double t = 0.5 * (g1 + g2) * factor * ((y - yc) * (y - yc) + (z - zc) * (z - zc));
    m[3 + 12 * 3] += t;
    m[9 + 12 * 9] += t;
    m[3 + 12 * 9] -= t;
    m[9 + 12 * 3] -= t;
    put_upper(k, n, m);
}

// The slopes of the fibre line vf = v - Zc rx (plane of axis 2) or
// wf = w + Yc rx (plane of axis 3), the first derivatives of the Hermite
// functions as quadratics in xi.
StrainRow slope_row(double l, bool plane2, double yc, double zc) {
    const Quadratic n1{0.0, -6.0 / l, 6.0 / l}, n2{1.0, -4.0, 3.0}, n3{0.0, 6.0 / l, -6.0 / l}, n4{0.0, -2.0, 3.0};
    auto times = [](const Quadratic &q, double s) { return Quadratic{q[0] * s, q[1] * s, q[2] * s}; };
    StrainRow r{};
    if (plane2) {
        r[1] = n1;
        r[5] = n2;
        r[7] = n3;
        r[11] = n4;
        r[3] = times(n1, -zc);
        r[9] = times(n3, -zc);
    } else {
        r[2] = n1;
        r[4] = times(n2, -1.0);
        r[8] = n3;
        r[10] = times(n4, -1.0);
        r[3] = times(n1, yc);
        r[9] = times(n3, yc);
    }
    return r;
}

void geometric_fibre(FView<double> k, int32_t n, double l, FView<double> s, double yc, double zc,
                     int64_t &position) {
    const double s1 = s(position + 1), s2 = s(position + 4);
    position += 6;
    Matrix12 m{};
    for (bool plane2 : {true, false}) {
        const StrainRow r = slope_row(l, plane2, yc, zc);
        add_integral(m, r, r, s1, s2, -l * l);
    }
    put_upper(k, n, m);
}

void mirror_upper(FView<double> k, int32_t n) {
    for (int32_t j = 2; j <= n; ++j)
        for (int32_t i = 1; i < j; ++i) k(j + int64_t{n} * (i - 1)) = k(i + int64_t{n} * (j - 1));
}

void element_stiffness(const FibreGroup &group, FView<double> u, FView<double> vcore, FView<double> s,
                       FView<double> k, int32_t icod, std::string_view routine) {
    const int32_t n = group.order();
    const int64_t nn = int64_t{n} * n;
    const bool current_frame = group.prestressed && (group.imod() == 6 || group.imod() == 10) && icod == 22;
    const FibreFrame frame = current_frame ? lgac14(vcore, u, group.vpg) : basomf(vcore, group.vpg);
    const double l = frame.l, yc = group.yc(), zc = group.zc(), factor = group.torsion_factor();
    for (int64_t q = 1; q <= nn; ++q) k(q) = 0.0;
    FArray<double> fibre(nn);
    for (const Fibre &f : group.fibres()) {
        // Laws 2 to 9 carry no stiffness here.
        double e = 0.0, g = 0.0;
        if (f.law.type < 2 || f.law.type > 9) {
            if (!f.law.found) undefined_fibre_law(f.law.type, " n est pas defini", 12, routine, false);
            e = group.young(f.law);
            g = e / (2.0 * (1.0 + group.poisson(f.law)));
        }
        fibre.fill(0.0);
        if (icod == 222) {
            if (f.inclined) {
                wlig("l", " K GEOMETRIQUE NON PROGRAMMEE POUR CE CAS");
                stop_at_once({});
            }
            int64_t position = int64_t{f.rank - 1} * 6;
            geometric_fibre(fibre.view(), n, l, s, yc, zc, position);
        } else if (f.inclined) {
            rigl14(fibre.view(), l, f.y0, f.z0, f.yl, f.zl, yc, zc, e, e, factor);
        } else {
            straight_fibre(fibre.view(), n, l, f.y0, f.z0, yc, zc, e, e, g, g, factor);
        }
        for (int32_t j = 1; j <= 12; ++j)
            for (int32_t i = 1; i <= j; ++i) {
                const int64_t at = i + int64_t{n} * (j - 1);
                k(at) += f.area / l * fibre(at);
            }
    }
    mirror_upper(k, n);
    double largest = 0.0;
    for (int32_t i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(k(i + int64_t{n} * (i - 1))));
    turn_to_global(k, n, frame.axes);
    if (!group.prestressed) return;
    // Nothing stiffens the sliding of the inclined fibres here: it is held.
    for (int32_t i : {13, 14}) {
        double &d = k(i + int64_t{n} * (i - 1));
        if (d < 1e-10) d = std::min(largest * 1e20, 1e20);
    }
}

} // namespace

void rigcmf(FView<double> k, double l, double y, double z, double yc, double zc, double e1, double e2, double g1,
            double g2, double factor) {
    straight_fibre(k, 12, l, y, z, yc, zc, e1, e2, g1, g2, factor);
}

void rigc14(FView<double> k, double l, double y, double z, double yc, double zc, double e1, double e2, double g1,
            double g2, double factor) {
    straight_fibre(k, 14, l, y, z, yc, zc, e1, e2, g1, g2, factor);
}

void rigl14(FView<double> k, double l, double y0, double z0, double yl, double zl, double yc, double zc, double e1,
            double e2, double factor) {
    const double a = (yl - y0) / l, b = (zl - z0) / l, c = 1.0 / std::sqrt(1.0 + a * a + b * b);
    const StrainRow axial = axial_row(l, y0, z0, yl, zl, yc, zc);
    // The twist lever tau = b (y - Yc) - a (z - Zc) on rx' = (rx2 - rx1) / L.
    const Linear tau{b * (y0 - yc) - a * (z0 - zc), b * (yl - y0) - a * (zl - z0)};
    StrainRow twist{};
    twist[3] = Quadratic{-tau.c0 / l, -tau.c1 / l, 0.0};
    twist[9] = Quadratic{tau.c0 / l, tau.c1 / l, 0.0};
    const double scale = l * l * c * c * c;
    Matrix12 m{};
    add_integral(m, axial, axial, e1, e2, scale);
    add_integral(m, axial, twist, e1, e2, scale);
    add_integral(m, twist, axial, e1, e2, scale);
    add_integral(m, twist, twist, e1, e2, scale * factor);
    put_upper(k, 14, m);
}

void kgeomf(FView<double> k, double l, FView<double> s, double yc, double zc, int64_t &position) {
    geometric_fibre(k, 12, l, s, yc, zc, position);
}

void kgeo14(FView<double> k, double l, FView<double> s, double yc, double zc, int64_t &position) {
    geometric_fibre(k, 14, l, s, yc, zc, position);
}

void rigmf(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
           FView<double> s, FView<double> k, int32_t icod) {
    element_stiffness(FibreGroup{kprop, vpe, vpg, false}, u, vcore, s, k, icod, "RIGMF");
}

void rig14(FView<int32_t> kprop, FView<double> u, FView<double> vpe, FView<double> vpg, FView<double> vcore,
           FView<double> s, FView<double> k, int32_t icod) {
    element_stiffness(FibreGroup{kprop, vpe, vpg, true}, u, vcore, s, k, icod, "RIG14");
}

} // namespace voran
