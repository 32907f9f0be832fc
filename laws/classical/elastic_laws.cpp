// The elastic class of a group and its elastic matrix at a point.  The
// classical models give their moduli from fixed slots of the group's real
// properties (VPROP word 2 on: E, nu, or E1, E2, nu1, nu2, G and two angles
// in degrees); the toolbox groups (material model 10000) from their ELAS
// block, Pk being VPROP word k + 1 (angles in degrees), and the
// stress-dependent laws from the point's elastic internal variables.  The
// toolbox's matrix then takes the zone factor of imposed strain 31, the
// reinforcement lines and the undrained water term.  Matrix forms and
// orders: laws/toolbox/toolbox.hpp; the vertical coordinate is y in 2D and
// z in 3D.
#include "laws/damage/damage_laws.hpp"
#include "laws/toolbox/toolbox.hpp"

#include "kernel/fortio/format.hpp"
#include "kernel/fortio/listio.hpp"
#include "kernel/stop.hpp"
#include "records/model.hpp"

#include <cmath>
#include <initializer_list>
#include <string>

namespace voran {

namespace {

constexpr double kDegree = 0.017453292519943295;

bool one_of(int32_t v, std::initializer_list<int32_t> set) {
    for (int32_t s : set)
        if (s == v) return true;
    return false;
}

// Moduli of a group: E and nu (classes 0, 1, 3), the transversely isotropic
// E1, E2, nu1, nu2, G, theta, phi (classes 2, 5, 8), the nine orthotropic
// constants with theta or the frame (classes 6, 7), C1 to C21 with theta or
// the frame (class 9).
struct Moduli {
    double e = 0.0, nu = 0.0;
    double e1 = 0.0, e2 = 0.0, nu1 = 0.0, nu2 = 0.0, g = 0.0, theta = 0.0, phi = 0.0;
    // E1, E2, E3, nu12, nu23, nu13, G12, G23, G13.
    double ortho[9] = {};
    double c[21] = {};
    double frame[9] = {}; // rows: the material axes
};
using ClassicalModuli = Moduli;

// The classical extraction; z is the vertical coordinate of the point.
void petyp0(FView<double> vprop, int32_t imod, double z, ClassicalModuli &m, int32_t &ielas) {
    if (one_of(imod, {1, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24, 47, 48})) {
        ielas = 0;
        m.e = vprop(2);
        m.nu = vprop(3);
    } else if (imod == 25) {
        ielas = 1;
        m.e = vprop(2) + z * vprop(4);
        m.nu = vprop(3) + z * vprop(5);
    } else if (one_of(imod, {2, 34, 37, 40})) {
        ielas = 2;
        m.e1 = vprop(2);
        m.e2 = vprop(3);
        m.nu1 = vprop(4);
        m.nu2 = vprop(5);
        m.g = vprop(6);
        m.theta = vprop(7) * kDegree;
        m.phi = vprop(8) * kDegree;
    } else {
        stop_at_once({" VALEUR DE IMOD NON CONFORME DANS PETYP0 " + std::to_string(imod)});
    }
}

} // namespace

void cielas(FView<int32_t> kprop, int32_t &ielas) {
    const int32_t imod = kprop(1);
    if (imod == 10000) {
        const int32_t nelas = kprop(3);
        if (nelas == 0) ielas = 0;
        else if (one_of(nelas, {1, 8})) ielas = 1;
        else if (nelas == 2) ielas = 2;
        else if (one_of(nelas, {3, 4, 5, 6, 7})) ielas = 3;
        else if (one_of(nelas, {9, 10, 11})) ielas = 5;
        else if (one_of(nelas, {14, 15})) ielas = 6;
        else if (one_of(nelas, {16, 17})) ielas = 7;
        else if (nelas == 24) ielas = 8;
        else if (one_of(nelas, {18, 19})) ielas = 9;
        return;
    }
    if (one_of(imod, {1, 4, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 24})) ielas = 0;
    else if (imod == 25) ielas = 1;
    else if (one_of(imod, {2, 34, 37, 40})) ielas = 2;
    else if (imod == 85) ielas = 3;
    else if (one_of(imod, {8, 9})) ielas = 4;
}

namespace {

constexpr double kPi = 3.141592653589793, kHalfPi = 1.5707963267948966;

// The angle of the direction (nx, ny) from x, in (-pi/2, 3pi/2).
double azimuth(double nx, double ny) {
    if (nx == 0.0) return ny > 0.0 ? kHalfPi : -kHalfPi;
    const double t = std::atan(ny / nx);
    return nx < 0.0 ? t + kPi : t;
}

// The elevation of a unit direction of vertical component nz, less a
// quarter turn (the angle of the axis of orthotropy that the direction is
// the normal of).
double elevation(double nz) { return std::asin(std::fmax(-1.0, std::fmin(1.0, nz))) - kHalfPi; }

// A point where an oriented law's formulas divide by zero: the orientation
// and the moduli are not defined there.
[[noreturn]] void no_orientation(int32_t nelas, const std::string &fr, const std::string &en, double x, double y,
                                 double z) {
    const std::string law = " STOP : EL0102 - NELAS=" + std::to_string(nelas) + " : ";
    const std::string at = fformat1("(3(1X,1P,E13.5))", x, y, z);
    stop_at_once({law + fr + ", X,Y,Z =" + at, law + en + ", X,Y,Z =" + at});
}

// The moduli of a transversely isotropic rock with parallel fractures of
// normal and shear stiffnesses kn, kt every d: the axis is the fractures'
// normal.
void fractured(double e, double nu, double kn, double kt, double d, Moduli &m) {
    m.e1 = e;
    m.nu1 = nu;
    m.e2 = 1.0 / (1.0 / (kn * d) + 1.0 / e);
    m.nu2 = m.e2 * nu / e;
    m.g = 1.0 / (2.0 * (1.0 + nu) / e + 1.0 / (kt * d));
}

// The isotropic extraction (classes 0, 1 and 3); w the elastic internal
// variables, z the vertical coordinate.
void petyp1(FView<double> vprop, int32_t nelas, double z, const double w[2], Moduli &m) {
    const auto P = [&](int32_t k) { return vprop(k + 1); };
    switch (nelas) {
    case 0:
        m.e = P(1);
        m.nu = P(2);
        break;
    case 1:
        m.e = P(1) + z * P(3);
        m.nu = P(2) + z * P(4);
        break;
    case 3: case 4: case 5: case 6: case 7:
        m.e = w[0];
        m.nu = w[1];
        break;
    case 8:
        // E = E0 + k <h - z>^alpha.
        m.e = z >= P(3) ? P(1) : P(1) + P(2) * std::pow(P(3) - z, P(4));
        m.nu = P(5);
        break;
    default: stop_at_once({" ERREUR DANS PETYP1 : NELAS= " + std::to_string(nelas)});
    }
}

// The gallery of NELAS 9 and 10 in 3D: the axis u through H0 = (P6, P7, P8)
// of azimuth P9 and elevation P10; the normal of the plane of isotropy at M
// leans from the radial direction by C = 90 degrees + P11 towards u.
void vdn910(FView<double> vprop, int32_t nelas, double x, double y, double z, Moduli &m) {
    const auto P = [&](int32_t k) { return vprop(k + 1); };
    const double a = P(9) * kDegree, b = P(10) * kDegree, c = (90.0 + P(11)) * kDegree;
    const double u[3] = {std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)};
    const double dm[3] = {x - P(6), y - P(7), z - P(8)};
    const double t = dm[0] * u[0] + dm[1] * u[1] + dm[2] * u[2];
    const double h[3] = {dm[0] - t * u[0], dm[1] - t * u[1], dm[2] - t * u[2]};
    const double r = std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2]);
    const double dist = std::sqrt(dm[0] * dm[0] + dm[1] * dm[1] + dm[2] * dm[2]);
    // On the axis the radial direction, and so the frame, is not defined.
    if (!(r > 1e-12 * dist))
        no_orientation(nelas, "point sur l'axe de la galerie (R = 0)", "point on the gallery axis (R = 0)", x, y, z);
    double n[3];
    for (int32_t k = 0; k < 3; ++k) n[k] = h[k] / r * std::cos(c) + u[k] * std::sin(c);
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    m.phi = elevation(n[2] / len);
    m.theta = azimuth(n[0], n[1]);
}

// NELAS 11 in 3D: chevrons on the surfaces of an elliptic family around the
// gallery axis u (P12, P13) with the transversal axis v (P14, P15) through
// (P9, P10, P11); returns the local spacing of the fractures.
double vdn11(FView<double> vprop, double x, double y, double z, Moduli &m) {
    const auto P = [&](int32_t k) { return vprop(k + 1); };
    const double a1 = P(12) * kDegree, b1 = P(13) * kDegree, a2 = P(14) * kDegree, b2 = P(15) * kDegree;
    const double u[3] = {std::cos(a1) * std::cos(b1), std::sin(a1) * std::cos(b1), std::sin(b1)};
    const double v[3] = {std::cos(a2) * std::cos(b2), std::sin(a2) * std::cos(b2), std::sin(b2)};
    if (std::fabs(u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) > 1e-8)
        stop_at_once({" ERREUR DE DONNEES - NELAS=11 - VECTEURS NON ORTHOGONAUX"});
    const double uv[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double p[3] = {x - P(9), y - P(10), z - P(11)};
    const double s = p[0] * v[0] + p[1] * v[1] + p[2] * v[2];
    const double w = p[0] * uv[0] + p[1] * uv[1] + p[2] * uv[2];
    const double a = P(5), b = P(6), lambda = P(7);
    const double plen = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    // q = w^2 A^2 / ((A^2 - s^2) B^2) divides by A^2 - s^2, the normal by q.
    if (!(std::fabs(a * a - s * s) > 1e-12 * a * a))
        no_orientation(11, "S = +-A, orientation non definie", "S = +-A, no orientation", x, y, z);
    if (!(std::fabs(w) > 1e-12 * plen))
        no_orientation(11, "Q = 0, orientation non definie", "Q = 0, no orientation", x, y, z);
    const double q = w * w * a * a / ((a * a - s * s) * b * b);
    const double g[3] = {2.0 * s / (a * a), 2.0 * w / (b * b * q), w * lambda * (q * q - 1.0) / (b * b * q)};
    const double len = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    const double n[3] = {g[0] / len, g[1] / len, g[2] / len};
    m.phi = elevation(n[2]);
    m.theta = azimuth(n[0], n[1]);
    return std::fabs(n[2]) * P(8);
}

// The transversely isotropic extraction (classes 2, 5 and 8).
void petyp2(FView<double> vprop, int32_t nelas, double x, double y, double z, int32_t ndim, const double w[4],
            Moduli &m) {
    const auto P = [&](int32_t k) { return vprop(k + 1); };
    m.phi = 0.0;
    switch (nelas) {
    case 2:
        m.e1 = P(1), m.e2 = P(2), m.nu1 = P(3), m.nu2 = P(4), m.g = P(5);
        m.theta = P(6) * kDegree;
        if (ndim == 3) m.phi = P(7) * kDegree;
        break;
    case 9:
    case 10:
        if (nelas == 9) m.e1 = P(1), m.e2 = P(2), m.nu1 = P(3), m.nu2 = P(4), m.g = P(5);
        else fractured(P(1), P(2), P(3), P(4), P(5), m);
        if (ndim == 3) vdn910(vprop, nelas, x, y, z, m);
        else m.theta = P(6) * kDegree;
        break;
    case 11:
        if (ndim == 3) {
            const double d = vdn11(vprop, x, y, z, m);
            // Where the normal lies in the horizontal plane the fractures
            // have no spacing and the rock no stiffness across them.
            if (!(d > 0.0))
                no_orientation(11, "NZ = 0, espacement des fractures nul", "NZ = 0, zero spacing of the fractures", x,
                               y, z);
            fractured(P(1), P(2), P(3), P(4), d, m);
        } else {
            // Axisymmetry, the radius being x: the chevrons' angle alf0 at
            // the wall of radius B, curvature parameter R.
            const double alf0 = P(6) * kDegree, b = P(7), r = P(8);
            if (!(std::fabs(b * b - x * x) > 1e-12 * b * b))
                no_orientation(11, "X = +-B, orientation non definie", "X = +-B, no orientation", x, y, z);
            m.theta = std::atan((b * b - r * r) * std::tan(alf0) / (b * b - x * x));
            fractured(P(1), P(2), P(3), P(4), P(5) * std::cos(m.theta) / std::cos(alf0), m);
        }
        break;
    case 24:
        m.e2 = w[0];
        m.nu1 = m.nu2 = w[1];
        m.e1 = P(10) * m.e2;
        m.g = P(11) * m.e2 / (2.0 * (1.0 + w[1]));
        m.theta = P(12) * kDegree;
        if (ndim == 3) m.phi = P(13) * kDegree;
        break;
    default: stop_at_once({" VALEUR DE NELAS NON RECONNUE DANS PETYP2 : " + std::to_string(nelas)});
    }
}

// The ellipse data of an oriented law from Pfirst on (count values) and
// the frame passa3 gives at the point: in 2D the angle, in 3D the frame.
// The data go through a copy: passa3 keeps its angle in word 20.
void ellipse_frame(FView<double> vprop, int32_t first, int32_t count, double x, double y, double z, int32_t ndim,
                   Moduli &m) {
    double data[20] = {};
    for (int32_t k = 0; k < count; ++k) data[k] = vprop(first + 1 + k);
    double axes[9] = {};
    passa3(FView<double>(data, 20), x, y, z, ndim, m.theta, FView<double>(axes, 9));
    // passa3 gives the axes as columns; the frame holds them as rows.
    if (ndim == 3)
        for (int32_t i = 0; i < 3; ++i)
            for (int32_t j = 0; j < 3; ++j) m.frame[i + 3 * j] = axes[j + 3 * i];
}

// The orthotropic extraction (classes 6 and 7).
void petyp3(FView<double> vprop, int32_t nelas, double x, double y, double z, int32_t ndim, Moduli &m) {
    const auto P = [&](int32_t k) { return vprop(k + 1); };
    double *o = m.ortho;
    FView<double> frame(m.frame, 9);
    const bool space = ndim == 3;
    if (nelas == 14 || nelas == 16) {
        for (int32_t k = 0; k < 7; ++k) o[k] = P(k + 1);
        o[7] = space ? P(8) : P(7);
        o[8] = space ? P(9) : P(7);
    } else if (nelas == 15 || nelas == 17) {
        double result[20] = {}, factors[3] = {1.0, 1.0, 1.0};
        zucchinimod(vprop, FView<double>(factors, 3), FView<double>(result, 20), 1);
        for (int32_t k = 0; k < 9; ++k) o[k] = result[k + 1];
        if (!space) o[7] = o[8] = o[6];
    } else {
        lwrite(6, std::string("VALEUR DE NELAS NON RECONNUE DANS PETYP3 :"), nelas);
        return;
    }
    switch (nelas) {
    case 14:
        if (space) passag(P(10) * kDegree, P(11) * kDegree, P(12) * kDegree, frame, 2);
        else m.theta = P(8) * kDegree;
        break;
    case 15:
        if (space) passag(P(8) * kDegree, P(9) * kDegree, P(10) * kDegree, frame, 2);
        else m.theta = P(8) * kDegree;
        break;
    case 16: space ? ellipse_frame(vprop, 10, 8, x, y, z, 3, m) : ellipse_frame(vprop, 8, 5, x, y, z, 2, m); break;
    default: space ? ellipse_frame(vprop, 8, 8, x, y, z, 3, m) : ellipse_frame(vprop, 8, 5, x, y, z, 2, m); break;
    }
    if (!space && nelas != 16) passag(0.0, m.theta, 0.0, frame, 2);
}

// The general anisotropic extraction (class 9): C1 to C21 of the lower
// triangle by columns.
void petyp4(FView<double> vprop, int32_t nelas, double x, double y, double z, int32_t ndim, Moduli &m) {
    const auto P = [&](int32_t k) { return vprop(k + 1); };
    if (nelas != 18 && nelas != 19) {
        lwrite(6, std::string("VALEUR DE NELAS NON RECONNUE DANS PETYP4 :"), nelas);
        return;
    }
    double *c = m.c;
    for (int32_t k = 0; k < 21; ++k) c[k] = 0.0;
    if (ndim == 3) {
        for (int32_t k = 1; k <= 21; ++k) c[k - 1] = P(k);
        if (nelas == 18) passag(P(22) * kDegree, P(23) * kDegree, P(24) * kDegree, FView<double>(m.frame, 9), 2);
        else ellipse_frame(vprop, 22, 8, x, y, z, 3, m);
        return;
    }
    // The plane data: Cxxxx, Cyyyy, Cyyxx, Cxyxx, Cxyyy, Cxyxy, Czzxx,
    // Czzyy, Czzxy (Czzzz, C12, is not given).
    c[0] = P(1), c[1] = P(3), c[2] = P(7), c[3] = P(4), c[6] = P(2), c[7] = P(8), c[8] = P(5), c[12] = P(9);
    c[15] = P(6);
    if (nelas == 18) m.theta = P(10) * kDegree;
    else ellipse_frame(vprop, 10, 5, x, y, z, 2, m);
}

// The factor of the zone of imposed strain 31 at the point, 1 outside it:
// in 2D the disc of centre (Q6, Q7) and radius Q8 (factor Q9), in 3D the
// cylinder of radius Q11 around the axis through (Q8, Q9, Q10) of direction
// (Q12, Q13, Q14), up to the coordinate Q16 along it (factor Q17).  The
// boundary is outside.
double zone_factor(FView<int32_t> kprop, FView<double> vprop, double x, double y, double z, int32_t ndim) {
    double q[40] = {};
    par000(kprop, vprop, FView<double>(q, 40), FView<double>(), FView<double>(), 9, 1);
    const auto Q = [&](int32_t k) { return q[k - 1]; };
    if (ndim == 2) {
        const double dx = Q(6) - x, dy = Q(7) - y;
        return dx * dx + dy * dy - Q(8) * Q(8) < 0.0 ? Q(9) : 1.0;
    }
    if (ndim != 3) return 1.0;
    const double s = (x - Q(8)) * Q(12) + (y - Q(9)) * Q(13) + (z - Q(10)) * Q(14);
    const double dx = x - Q(8) - s * Q(12), dy = y - Q(9) - s * Q(13), dz = z - Q(10) - s * Q(14);
    return s <= Q(16) && dx * dx + dy * dy + dz * dz < Q(11) * Q(11) ? Q(17) : 1.0;
}

} // namespace

void el0102(FView<double> vprop, FView<double> d, FView<int32_t> kprop, FView<double> state, int32_t point, double x,
            double y, double z, int32_t request, int32_t ndim) {
    const int32_t imod = kprop(1), nelas = kprop(3);
    int32_t form = kprop(2);
    if (ndim == 3) form = request == 5 ? 3 : 4;
    else if (request == 2) form = 4;
    else if (request == 4 && imod == 10000 && (nelas == 15 || nelas == 17)) form = 4;
    else if (request == 5) form = 3;
    const int32_t size = form == 1 ? 12 : form == 2 ? 16 : form == 3 ? 9 : form == 4 ? 36 : 0;

    int32_t ielas = 0;
    Moduli m;
    const double vertical = ndim == 2 ? y : (ndim == 3 ? z : 0.0);
    if (imod < 10000) {
        petyp0(vprop, imod, vertical, m, ielas);
    } else if (imod == 10000) {
        cielas(kprop, ielas);
        // The stress-dependent laws keep their current moduli among the
        // point's elastic internal variables.
        double w[99] = {};
        if (ielas == 3 || ielas == 8) {
            int32_t ioff = 0;
            var000(kprop, FView<double>(), state, point, FView<double>(w, 99), 1, 0, ioff, 0);
        }
        switch (ielas) {
        case 0: case 1: case 3: petyp1(vprop, nelas, vertical, w, m); break;
        case 2: case 5: case 8: petyp2(vprop, nelas, x, y, z, ndim, w, m); break;
        case 6: case 7: petyp3(vprop, nelas, x, y, z, ndim, m); break;
        case 9: petyp4(vprop, nelas, x, y, z, ndim, m); break;
        default: break;
        }
    }
    for (int32_t k = 1; k <= 36; ++k) d(k) = 0.0;
    const double *o = m.ortho;
    FView<double> frame(m.frame, 9);
    if (request == 3) {
        // The compliance, without damage, zone, reinforcement or water.
        switch (ielas) {
        case 0: case 1: case 3: mstyp1(m.e, m.nu, d); break;
        case 2: case 5: case 8: mstyp2(m.e1, m.e2, m.nu1, m.nu2, m.g, m.theta, m.phi, ndim, d); break;
        case 6: case 7:
            mstyp3(o[0], o[1], o[2], o[5], o[3], o[4], o[6], o[7], o[8], m.theta, frame, ndim, form, d);
            break;
        case 9: mstyp4(d);
        default: break;
        }
        return;
    }
    int32_t kind = 0;
    ciendo(kprop, kind);
    const bool damaged = kind == 1 || kind == 2;
    // The orthotropic damage laws work in the material axes: the oriented
    // matrices are built there and meendo turns them once, after the damage
    // operator, by the angle or frame of the point.  An isotropic damage
    // only scales the matrix, which is built turned.
    const double theta = m.theta;
    double axes[9];
    for (int32_t k = 0; k < 9; ++k) axes[k] = m.frame[k];
    if (kind == 2 && (ielas == 6 || ielas == 7 || ielas == 9)) {
        m.theta = 0.0;
        for (int32_t k = 0; k < 9; ++k) m.frame[k] = k % 4 == 0 ? 1.0 : 0.0;
    }
    switch (ielas) {
    case 0: case 1: case 3: metyp1(m.e, m.nu, form, d); break;
    case 2: case 5: case 8: metyp2(m.e1, m.e2, m.nu1, m.nu2, m.g, m.theta, m.phi, form, request, ndim, d); break;
    case 6: case 7: metyp3(o[3], o[4], o[5], o[0], o[1], o[2], o[6], o[7], o[8], m.theta, frame, form, ndim, d); break;
    case 9: metyp4(FView<double>(m.c, 21), m.theta, frame, form, ndim, d); break;
    default: break;
    }
    if (damaged) meendo(kprop, point, request, form, ndim, vprop, state, d, x, y, z, theta, FView<double>(axes, 9));
    // The zone factor, reinforcement and undrained terms are blocks of the
    // toolbox's group data: the classical models have none.
    if (imod != 10000) return;
    if (kprop(19) == 31) {
        const double factor = zone_factor(kprop, vprop, x, y, z, ndim);
        if (factor != 1.0)
            for (int32_t k = 1; k <= size; ++k) d(k) *= factor;
    }
    const int32_t icod = rgdt.icod;
    if (request == 2) return;
    if (icod == 2 || icod == 21 || icod == 24) {
        double r[36];
        merenf(kprop, vprop, state, point, x, y, z, form, ndim, FView<double>(r, 36));
        for (int32_t k = 1; k <= 36; ++k) d(k) += r[k - 1];
    }
    if ((icod == 2 || icod == 21) && kprop(14) == 1) {
        double water[40] = {};
        par000(kprop, vprop, FView<double>(water, 40), FView<double>(), FView<double>(), 4, 1);
        menndr(d, water[0] / water[1], form);
    }
}

} // namespace voran
