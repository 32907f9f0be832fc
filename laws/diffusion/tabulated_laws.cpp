// Tabulated laws of the diffusion families: a conductivity, capacity or
// exchange factor against the unknown (model 3, exchange model 3), the
// relative permeability and water content of an unsaturated soil against the
// pressure head (models 40 and 44), the Kirchhoff transform of a tabulated
// relative permeability, and the cubic-spline slopes that the readers store
// with their tables.  Components, units and tensor layouts:
// laws/diffusion/diffusion_laws.hpp.
//
// On the interval [X(j-1), X(j)] of length D, with s = (v - X(j-1)) / D, the
// curve is the Hermite cubic a1 s^3 + a2 s^2 + a3 s + a4 of the end values
// y1, y2 and slopes d1, d2:
//   a1 = (d1 + d2) D - 2 (y2 - y1), a2 = 3 (y2 - y1) - (2 d1 + d2) D,
//   a3 = d1 D, a4 = y1;
// its slope in v is a'(s) / D and its curvature a''(s) / D^2.  The
// Kirchhoff formulation takes its intervals from the upper end (D < 0).
#include "laws/diffusion/diffusion_laws.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/unformatted_records.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/messages.hpp"
#include "records/kernel.hpp"
#include "records/laws.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace voran {

namespace {

// The law state of point i; a point beyond the record stops with message 801.
TabulatedPoint &point_state(int32_t i, const char *routine) {
    FArray<TabulatedPoint> &points = dtnls.points;
    const auto room = static_cast<int32_t>(points.upper());
    if (i < 1 || i > room) ertblo(routine, "DTNLS", i, room);
    return points(i);
}

FView<double> coefficients(TabulatedPoint &p) { return FView<double>(p.a.data(), 4, 0); }

// The cubic from point `from` (s = 0) to point `to` (s = 1) of the values y
// and slopes d, over the interval length already stored.
void set_cubic(TabulatedPoint &p, FView<double> y, FView<double> d, int32_t from, int32_t to) {
    const double y1 = y(from), y2 = y(to), d1 = d(from), d2 = d(to), dx = p.delta;
    p.a = {(d1 + d2) * dx - 2.0 * (y2 - y1), 3.0 * (y2 - y1) - (2.0 * d1 + d2) * dx, d1 * dx, y1};
}

double cubic_value(TabulatedPoint &p) { return polyn(3, p.s, coefficients(p)); }
double cubic_slope(TabulatedPoint &p) { return polynd(3, p.s, coefficients(p)) / p.delta; }
double cubic_curvature(TabulatedPoint &p) { return polydd(3, p.s, coefficients(p)) / (p.delta * p.delta); }

// The upper index j of the interval X(j-1) <= v <= X(j) of a value inside
// the table, searched from the middle.
int32_t upper_index(double v, FView<double> tx, int32_t nc) {
    int32_t j = std::max(2, nc / 2);
    while (j < nc && v > tx(j)) ++j;
    while (j > 2 && tx(j - 1) > v) --j;
    return j;
}

// The lower index j of the interval t(j) <= v < t(j + 1), searched from the
// middle, for a value that lies strictly inside the column.
int32_t lower_index(double v, FView<double> t, int32_t nc) {
    int32_t j = std::clamp(nc / 2, 1, nc - 1);
    while (j < nc - 1 && t(j + 1) <= v) ++j;
    while (j > 1 && t(j) > v) --j;
    return j;
}

// Looks v up inside the table: the point's interval, coordinate and cubic.
void locate(TabulatedPoint &p, double v, FView<double> tx, FView<double> ty, FView<double> td, int32_t nc) {
    const int32_t j = upper_index(v, tx, nc);
    p.interval = j;
    p.delta = tx(j) - tx(j - 1);
    p.s = (v - tx(j - 1)) / p.delta;
    set_cubic(p, ty, td, j - 1, j);
}

// The interval J of the Kirchhoff path (X(J) <= h < X(J + 1)) taken from its
// upper end.
void locate_from_above(TabulatedPoint &p, double h, FView<double> tx, FView<double> ty, FView<double> td,
                       int32_t j) {
    p.delta = tx(j) - tx(j + 1);
    p.s = (h - tx(j + 1)) / p.delta;
    set_cubic(p, ty, td, j + 1, j);
}

// The table's value at v; the cubic is stored for point i.  Outside the
// table the end value, nothing stored.
double table_value(double v, FView<double> tx, FView<double> ty, FView<double> td, int32_t nc, int32_t i,
                   const char *routine) {
    if (v < tx(1) || nc < 2) return ty(1);
    if (v > tx(nc)) return ty(nc);
    TabulatedPoint &p = point_state(i, routine);
    locate(p, v, tx, ty, td, nc);
    return cubic_value(p);
}

// The slope at v of the cubic the value law stored for point i; 0 outside.
double table_slope(double v, FView<double> tx, int32_t nc, int32_t i, const char *routine) {
    if (nc < 2 || v < tx(1) || v > tx(nc)) return 0.0;
    return cubic_slope(point_state(i, routine));
}

// The primitive of the Kr cubic of interval j taken from its upper end,
// P(s) = b1 s^4 + b2 s^3 + b3 s^2 + b4 s, so that phi(h) = phi(X(j + 1)) +
// m P(s), m = X(j) - X(j + 1), s = (h - X(j + 1)) / m.
struct KrPrimitive {
    double m;
    std::array<double, 5> b{};
    KrPrimitive(FView<double> tx, FView<double> kr, FView<double> krs, int32_t j) : m(tx(j) - tx(j + 1)) {
        b = {(krs(j + 1) + krs(j)) * m / 4.0 + (kr(j + 1) - kr(j)) / 2.0,
             (kr(j) - kr(j + 1)) - (2.0 * krs(j + 1) + krs(j)) * m / 3.0, krs(j + 1) * m / 2.0, kr(j + 1), 0.0};
    }
    double value(double s) { return polyn(4, s, FView<double>(b.data(), 5, 0)); }
    double slope(double s) { return polynd(4, s, FView<double>(b.data(), 5, 0)); }
};

} // namespace

// ------------------------------------------------------------------ spline

void spline(FView<double> x, FView<double> d, FView<double> y, int32_t n) {
    const int32_t m = std::abs(n);
    if (m < 1) return;
    const auto h = [&](int32_t i) { return x(i + 1) - x(i); };
    if (m == 1) {
        d(1) = d(2) = (y(2) - y(1)) / h(1);
        return;
    }
    if (n > 0) {
        d(1) = (y(2) - y(1)) / h(1);
        d(m + 1) = (y(m + 1) - y(m)) / h(m);
    }
    // Rows i = 2..m for the interior slopes; the end slopes go to the
    // right-hand side.
    FArray<double> diagonal(m - 1), off(m - 1), rhs(m - 1);
    for (int32_t i = 2; i <= m; ++i) {
        const int32_t r = i - 1;
        diagonal(r) = 2.0 * (1.0 / h(i - 1) + 1.0 / h(i));
        off(r) = 1.0 / h(i);
        rhs(r) = ((y(i) - y(i - 1)) * 3.0 / h(i - 1)) / h(i - 1) + ((y(i + 1) - y(i)) * 3.0 / h(i)) / h(i);
    }
    rhs(1) -= d(1) / h(1);
    rhs(m - 1) -= d(m + 1) / h(m);
    tridia(m - 1, diagonal.view(), off.view(), rhs.view());
    for (int32_t i = 2; i <= m; ++i) d(i) = rhs(i - 1);
}

// ------------------------------------------- model 3 and exchange model 3

void aknls(double u, double, double, double, FView<double> tensor, FView<double> vprop, FView<double> tx,
           FView<double> ty, FView<double> td, int32_t nc, int32_t i) {
    scaled_base_tensor(tensor, vprop, table_value(u, tx, ty, td, nc, i, "AKNLS"));
}

void atknls(double u, double, double, double, FView<double> tensor, FView<double> vprop, FView<double> tx, int32_t nc,
            int32_t i) {
    scaled_base_tensor(tensor, vprop, table_slope(u, tx, nc, i, "ATKNLS"));
}

double cnls(double u, double, double, double, double c0, FView<double> tx, FView<double> ty, FView<double> td,
            int32_t nc, int32_t i) {
    return c0 * table_value(u, tx, ty, td, nc, i, "CNLS");
}

double ctnls(double u, double, double, double, double c0, FView<double> tx, int32_t nc, int32_t i) {
    return c0 * table_slope(u, tx, nc, i, "CTNLS");
}

double echnls(double u, double, double, double, double ce, FView<double> tx, FView<double> ty, FView<double> td,
              int32_t nc, int32_t i) {
    return ce * table_value(u, tx, ty, td, nc, i, "ECHNLS");
}

double ectnls(double u, double, double, double, double ce, FView<double> tx, int32_t nc, int32_t i) {
    return ce * table_slope(u, tx, nc, i, "ECTNLS");
}

// ------------------------------------------ unsaturated flow by tables

void aknsts(double u, double x, double y, double z, FView<double> tensor, FView<double> vprop, FView<double> tx,
            FView<double> kr, FView<double> krs, int32_t nc, int32_t i, int32_t flag, int32_t icod) {
    TabulatedPoint &p = point_state(i, "AKNSTS");
    double factor = 0.0;
    int32_t j = 0;
    if (flag == 0 || icod == 77) {
        const double h = pressure_head(u, x, y, z);
        if (h < tx(1)) {
            factor = kr(1);
            j = 1;
        } else if (h > tx(nc)) {
            factor = kr(nc);
            j = nc + 1;
        } else {
            locate(p, h, tx, kr, krs, nc);
            j = p.interval;
            factor = cubic_value(p);
        }
    } else if (flag == 1) {
        // The potential carries Kr already: K0, except for the residual of
        // option 626.
        factor = 1.0;
        double h = 0.0, phi = u;
        kirlhu(h, phi, x, y, z, vprop, nc, j, 3);
        if (j == 0) {
            p.kr = kr(1);
        } else if (j == nc) {
            p.kr = kr(nc);
        } else {
            locate_from_above(p, h, tx, kr, krs, j);
            p.kr = cubic_value(p);
        }
        if (icod == 626) factor = p.kr;
    }
    p.interval = j;
    if (factor < 0.0) {
        for (int32_t unit : {esexe.listing_unit, 0}) fwrite(unit, "(//,10X, ' (Kr=',E12.5,')')", factor);
        msgerr("AKNSTS", 450, 1, 9999);
    }
    scaled_base_tensor(tensor, vprop, factor);
}

void atnsts(double, double, double, double, FView<double> tensor, FView<double> vprop, FView<double>, int32_t nc,
            int32_t i, int32_t flag) {
    TabulatedPoint &p = point_state(i, "ATNSTS");
    const int32_t j = p.interval;
    double factor = 0.0;
    if (flag == 0) {
        if (j != 1 && j != nc + 1) factor = cubic_slope(p);
    } else if (flag == 1) {
        p.dkr = 0.0;
        if (j != 0 && j != nc) {
            // dKr/dphi = (dKr/dh) / Kr, since dphi/dh = Kr.
            p.dkr = cubic_slope(p);
            factor = p.dkr / p.kr;
        }
    }
    scaled_base_tensor(tensor, vprop, factor);
}

double cnsts(double, double, double, double, double c0, FView<double>, FView<double> w, FView<double> ws, int32_t nc,
             int32_t i, int32_t flag, int32_t icod) {
    TabulatedPoint &p = point_state(i, "CNSTS");
    const int32_t j = p.interval;
    if (flag == 0 || icod == 77) {
        if (j == 1 || j == nc + 1) return c0 * ws(nc - 1);
        set_cubic(p, w, ws, j - 1, j);
        return c0 * cubic_slope(p);
    }
    if (flag == 1) {
        p.dtheta = 0.0;
        if (j == 0 || j == nc) return 0.0;
        set_cubic(p, w, ws, j + 1, j);
        p.dtheta = cubic_slope(p);
        return c0 * p.dtheta / p.kr;
    }
    return 0.0;
}

double ctnsts(double, double, double, double, double c0, FView<double>, int32_t nc, int32_t i, int32_t flag) {
    TabulatedPoint &p = point_state(i, "CTNSTS");
    const int32_t j = p.interval;
    if (flag == 0) return j == 1 || j == nc + 1 ? 0.0 : c0 * cubic_curvature(p);
    if (flag == 1) {
        if (j == 0 || j == nc) return 0.0;
        const double kr = p.kr;
        return c0 * (cubic_curvature(p) * kr - p.dtheta * p.dkr) / (kr * kr * kr);
    }
    return 0.0;
}

double ctsts(double u, double x, double y, double z, double c0, FView<double>, FView<double> w, FView<double> ws,
             int32_t nc, int32_t i, int32_t) {
    TabulatedPoint &p = point_state(i, "CTSTS");
    const int32_t j = p.interval;
    if (j == 1) return c0 * w(1);
    if (j == nc + 1) return c0 * (1.0 + pressure_head(u, x, y, z) * ws(nc));
    set_cubic(p, w, ws, j - 1, j);
    return c0 * cubic_value(p);
}

// ---------------------------------------------------- Kirchhoff transform

void kirlhu(double &head, double &phi, double x, double y, double z, FView<double> vprop, int32_t nc, int32_t &index,
            int32_t mode) {
    if (mode < 0 || mode > 3) return;
    const double ze = mode <= 1 ? elevation(x, y, z) : 0.0;
    const FView<double> tx = vprop.at(10), kr = vprop.at(10 + int64_t{nc}), krs = vprop.at(10 + 3 * int64_t{nc});
    const FView<double> potential = vprop.at(10 + 5 * int64_t{nc});
    if (mode == 0 || mode == 2) {
        const double h = head - ze;
        if (tx(1) >= h) {
            phi = potential(1);
            index = 0;
        } else if (h >= tx(nc)) {
            phi = h;
            index = nc;
        } else {
            index = lower_index(h, tx, nc);
            KrPrimitive primitive(tx, kr, krs, index);
            phi = potential(index + 1) + primitive.m * primitive.value((h - tx(index + 1)) / primitive.m);
        }
        return;
    }
    if (phi >= 0.0) {
        head = phi + tx(nc);
        index = nc;
    } else if (phi < potential(1)) {
        head = tx(1);
        index = 0;
    } else {
        index = lower_index(phi, potential, nc);
        KrPrimitive primitive(tx, kr, krs, index);
        // Newton iterations on P(s) = r from s = r.  A potential at a table
        // point converges to an end of the interval, which rounding may put
        // just outside it: the interval is taken to the tolerance of s.
        const double r = (phi - potential(index + 1)) / primitive.m;
        double s = r;
        for (int32_t count = 1;; ++count) {
            const double ds = (r - primitive.value(s)) / primitive.slope(s);
            s += ds;
            if (std::fabs(ds) <= 1e-10 && s >= -1e-10 && s <= 1.0 + 1e-10) break;
            if (count + 1 == 21) {
                s = r;
                break;
            }
        }
        head = tx(index + 1) + primitive.m * s;
    }
    head += ze;
}

} // namespace voran
