// Gauss-Legendre, triangle and tetrahedron rules.  The values are the
// stored constants of the rules (13 decimals for Gauss-Legendre; b and d of
// the 12-point triangle rule rounded to 4-byte precision), not recomputed.
#include "fe/shapes/rule_suppliers.hpp"

#include "kernel/messages.hpp"

namespace voran {

// Supplies tabulated points and weights for the reference segment, triangle and tetrahedron. Each
// of gausst, hammer and tetra switches on the point count and writes entries 1 to n of the
// caller's arrays, which must be long enough. The two simplex rules are built from symmetric
// groups of equal weight, placed one after another by the start index p. Counts are treated
// differently: gausst reports a bad one through ervali, while hammer and tetra either return with
// the arrays unchanged or fall back to the centroid, with no signal to the caller.
void gausst(int32_t n, FView<double> x, FView<double> w) {
    switch (n) {
    case 1:
        x(1) = 0.0;
        w(1) = 2.0;
        return;
    case 2:
        x(1) = -0.5773502691896;
        x(2) = 0.5773502691896;
        w(1) = 1.0;
        w(2) = 1.0;
        return;
    case 3:
        x(1) = -0.7745966692415;
        x(2) = 0.0;
        x(3) = 0.7745966692415;
        w(1) = 0.5555555555556;
        w(2) = 0.8888888888889;
        w(3) = 0.5555555555556;
        return;
    case 4:
        x(1) = -0.8611363115941;
        x(2) = -0.3399810435849;
        x(3) = 0.3399810435849;
        x(4) = 0.8611363115941;
        w(1) = 0.3478548451375;
        w(2) = 0.6521451548625;
        w(3) = 0.6521451548625;
        w(4) = 0.3478548451375;
        return;
    case 5:
        x(1) = -0.9061798459387;
        x(2) = -0.5384693101057;
        x(3) = 0.0;
        x(4) = 0.5384693101057;
        x(5) = 0.9061798459387;
        w(1) = 0.2369268850562;
        w(2) = 0.4786286704994;
        w(3) = 0.5688888888889;
        w(4) = 0.4786286704994;
        w(5) = 0.2369268850562;
        return;
    default: ervali("GAUSST", "N", n);
    }
}

namespace {

// The orbit of a: (a, a), (1 - 2a, a), (a, 1 - 2a), from point p on.
void triangle_orbit(double a, double weight, int p, FView<double> &x, FView<double> &y, FView<double> &w) {
    // b makes the three area coordinates sum to 1: a = 0.2 gives b = 0.6 and the points (0.2,
    // 0.2), (0.6, 0.2), (0.2, 0.6).
    const double b = 1.0 - 2.0 * a;
    x(p) = a, y(p) = a;
    x(p + 1) = b, y(p + 1) = a;
    x(p + 2) = a, y(p + 2) = b;
    for (int k = 0; k < 3; ++k) w(p + k) = weight;
}

void triangle_point(double px, double py, double weight, int p, FView<double> &x, FView<double> &y,
                    FView<double> &w) {
    x(p) = px;
    y(p) = py;
    w(p) = weight;
}

// The orbit of a: (a, a, a), (a, a, b), (a, b, a), (b, a, a), b = 1 - 3a.
void tetra_orbit(double a, double weight, int p, FView<double> &x, FView<double> &y, FView<double> &z,
                 FView<double> &w) {
    // The fourth volume coordinate is 1 - x - y - z, so (a, a, a) is the member of the orbit whose
    // fourth coordinate is b.
    const double b = 1.0 - 3.0 * a;
    const double pts[4][3] = {{a, a, a}, {a, a, b}, {a, b, a}, {b, a, a}};
    for (int k = 0; k < 4; ++k) {
        x(p + k) = pts[k][0];
        y(p + k) = pts[k][1];
        z(p + k) = pts[k][2];
        w(p + k) = weight;
    }
}

} // namespace

void hammer(int32_t n, FView<double> x, FView<double> y, FView<double> w) {
    switch (n) {
    case 2:
    case 5:
    case 8:
    case 9:
    case 10:
    // These counts write nothing, so the caller's arrays keep whatever they held.
    case 11: return;
    case 3:
        triangle_point(1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0, 1, x, y, w);
        triangle_point(2.0 / 3.0, 1.0 / 6.0, 1.0 / 6.0, 2, x, y, w);
        triangle_point(1.0 / 6.0, 2.0 / 3.0, 1.0 / 6.0, 3, x, y, w);
        return;
    case 4:
        // The centroid weight is negative; with the orbit, -27/96 + 3 * 25/96 = 1/2.
        triangle_point(1.0 / 3.0, 1.0 / 3.0, -27.0 / 96.0, 1, x, y, w);
        triangle_orbit(0.2, 25.0 / 96.0, 2, x, y, w);
        return;
    case 6:
        triangle_orbit(0.445948490915965, 0.111690794839005, 1, x, y, w);
        // The second orbit starts at 4 because the first fills 1 to 3.
        triangle_orbit(0.091576213509771, 0.054975871827661, 4, x, y, w);
        return;
    case 7:
        triangle_point(1.0 / 3.0, 1.0 / 3.0, 0.1125, 1, x, y, w);
        triangle_orbit(0.470142064105115, 0.066197076394253, 2, x, y, w);
        triangle_orbit(0.101286507323456, 0.0629695902724135, 5, x, y, w);
        return;
    case 12: {
        triangle_orbit(0.063089014491502, 0.025422453185103, 1, x, y, w);
        // c is 1 - 2b, so these three points form the orbit of b in the same order as
        // triangle_orbit.
        constexpr double b = 0.24928674101829529, c = 0.50142651796340942;
        triangle_point(b, b, 0.058393137863189, 4, x, y, w);
        triangle_point(c, b, 0.058393137863189, 5, x, y, w);
        triangle_point(b, c, 0.058393137863189, 6, x, y, w);
        // d, e and f sum to 1, and the six points are all ordered pairs of two different values
        // among them, so the group is symmetric in the three area coordinates. Changing one value
        // means changing another to keep the sum.
        constexpr double d = 0.31035244464874268, e = 0.053145049844816, f = 0.63650250550644127;
        constexpr double wd = 0.041425537809187;
        triangle_point(d, e, wd, 7, x, y, w);
        triangle_point(e, d, wd, 8, x, y, w);
        triangle_point(f, d, wd, 9, x, y, w);
        triangle_point(f, e, wd, 10, x, y, w);
        triangle_point(d, f, wd, 11, x, y, w);
        triangle_point(e, f, wd, 12, x, y, w);
        return;
    }
    // Reached by n = 1, but also by zero, negative counts and those above 12: one point is
    // written, whatever n says.
    default: triangle_point(1.0 / 3.0, 1.0 / 3.0, 0.5, 1, x, y, w); return;
    }
}

void tetra(int32_t n, FView<double> x, FView<double> y, FView<double> z, FView<double> w) {
    const auto centroid = [&](double weight) {
        x(1) = 0.25;
        y(1) = 0.25;
        z(1) = 0.25;
        w(1) = weight;
    };
    switch (n) {
    case 2:
    case 3: return;
    case 4: tetra_orbit(0.1381966011250105, 1.0 / 24.0, 1, x, y, z, w); return;
    case 5:
        // Another negative centroid weight: -2/15 + 4 * 0.075 = 1/6, the tetrahedron's volume.
        centroid(-2.0 / 15.0);
        tetra_orbit(1.0 / 6.0, 0.075, 2, x, y, z, w);
        return;
    case 15: {
        centroid(8.0 / 405.0);
        tetra_orbit(0.3197936278296299, 0.011511367871045397, 2, x, y, z, w);
        tetra_orbit(0.09197107805272303, 0.01198951396316977, 6, x, y, z, w);
        // c + e = 1/2, so every point below has two volume coordinates equal to c and two equal to
        // e; the six rows are the six ways to choose them.
        constexpr double c = 0.05635083268962915, e = 0.4436491673103708;
        const double pts[6][3] = {{c, c, e}, {c, e, c}, {e, c, c}, {c, e, e}, {e, c, e}, {e, e, c}};
        for (int k = 0; k < 6; ++k) {
            // Entry 1 is the centroid and the two orbits fill 2 to 5 and 6 to 9, so this group
            // takes 10 to 15.
            x(10 + k) = pts[k][0];
            y(10 + k) = pts[k][1];
            z(10 + k) = pts[k][2];
            w(10 + k) = 5.0 / 567.0;
        }
        return;
    }
    // Counts 6 to 14 end here too, with only entry 1 written.
    default: centroid(1.0 / 6.0); return;
    }
}

} // namespace voran
