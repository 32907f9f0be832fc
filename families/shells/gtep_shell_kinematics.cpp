// Kinematics and resultant law of the large-rotation COQ4 director shell:
// nodal frames, current directors, mid-surface Jacobian, membrane, bending
// and assumed transverse shear strains, elastic law in stress resultants.
// Everything is recomputed from the initial geometry, the initial directors
// and the current node values: nothing is kept between calls.
#include "families/shells/gtep_shell.hpp"

#include "fe/dense_solvers.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/numbered_messages.hpp"
#include "records/fe.hpp"
#include "records/kernel.hpp"

#include <cmath>

namespace voran {

namespace {

double dot3(const double *a, const double *b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Current position x_k = X_k + u_k of node k.
void position(FView<double> x, FView<double> u, int32_t k, double *p) {
    // The strides differ: x holds 3 values per node and u holds 6, of which only the three
    // translations are read here.
    for (int32_t i = 1; i <= 3; ++i) p[i - 1] = x(3 * (k - 1) + i) + u(6 * (k - 1) + i);
}

} // namespace

void ndbase(FView<double> t) {
    // The third column must hold the unit director before the call; only columns 1 and 2 are
    // written.
    const double dx = t(7), dy = t(8), dz = t(9);
    if (dz != -1.0) {
        // The quotient is singular at dz = -1, hence the separate branch. For D = (0.6, 0, 0.8), r
        // = 1/1.8 gives t1 = (0.8, 0, -0.6) and t2 = (0, 1, 0).
        const double r = 1.0 / (1.0 + dz);
        t(1) = dz + dy * dy * r;
        t(2) = -dx * dy * r;
        t(3) = -dx;
        t(4) = -dx * dy * r;
        t(5) = dz + dx * dx * r;
        t(6) = -dy;
    } else {
        // With a unit D, dx = dy = 0 here, so t1 = (1, 0, 0), t2 = (0, -1, 0) and t1 x t2 is still
        // t3.
        t(1) = 1.0;
        t(2) = 0.0;
        t(3) = -dx;
        t(4) = 0.0;
        t(5) = -1.0;
        t(6) = -dy;
    }
}

void drctr(FView<double> d, FView<double> dd, FView<double> t, double a, double b) {
    // d = s b t1 - s a t2 + cos(phi) t3 with s = sin(phi) / phi; the
    // derivatives use e = (s - cos(phi)) / phi^2 = -(ds/dphi) / phi.
    const double phi = std::sqrt(a * a + b * b), c = std::cos(phi);
    // Limits for phi going to 0, where both quotients become 0/0: s - cos(phi) behaves as phi^2 /
    // 3, so e tends to 1/3.
    double s = 1.0, e = 0.3333333333333333;
    if (phi >= 1e-6) {
        s = std::sin(phi) / phi;
        e = (s - c) / (phi * phi);
    }
    for (int32_t i = 1; i <= 3; ++i) {
        const double t1 = t(i), t2 = t(3 + i), t3 = t(6 + i);
        // The rotation axis a t1 + b t2 crossed with t3 is b t1 - a t2, which explains the signs.
        // With a = 0 and b = pi/2, s b = 1 and d = t1.
        d(i) = s * b * t1 - s * a * t2 + c * t3;
        // Since ds/da = -e a, each column is the exact derivative of d; at a = b = 0 the two
        // columns are -t2 and t1.
        dd(i) = -e * a * b * t1 + (e * a * a - s) * t2 - s * a * t3;
        dd(3 + i) = (s - e * b * b) * t1 + e * a * b * t2 - s * b * t3;
    }
}

void nq4(double xi, double eta, FView<double> dnxi, FView<double> dneta) {
    // Nodes 1 to 4 sit at (-1,-1), (1,-1), (1,1), (-1,1). Each set of derivatives sums to zero, so
    // a rigid translation gives no gradient.
    dnxi(1) = -(1.0 - eta) / 4.0;
    dnxi(2) = (1.0 - eta) / 4.0;
    dnxi(3) = (1.0 + eta) / 4.0;
    dnxi(4) = -(1.0 + eta) / 4.0;
    dneta(1) = -(1.0 - xi) / 4.0;
    dneta(2) = -(1.0 + xi) / 4.0;
    dneta(3) = (1.0 + xi) / 4.0;
    dneta(4) = (1.0 - xi) / 4.0;
}

void norl05(FView<double> g1, FView<double> g2, FView<double> n, double &length) {
    const double c[3] = {g1(2) * g2(3) - g1(3) * g2(2), g1(3) * g2(1) - g1(1) * g2(3), g1(1) * g2(2) - g1(2) * g2(1)};
    const double len = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // Scaling by both lengths makes the test one on the sine of the angle between g1 and g2,
    // independent of the element's size.
    const double l1 = std::sqrt(g1(1) * g1(1) + g1(2) * g1(2) + g1(3) * g1(3)),
                 l2 = std::sqrt(g2(1) * g2(1) + g2(2) * g2(2) + g2(3) * g2(3));
    // g1 x g2 of rounding size (or not a number): no normal and no area;
    // the inverse Jacobian would divide by zero, so the element stops.
    if (!(len > 1e-14 * l1 * l2)) {
        for (int32_t i = 1; i <= 3; ++i) n(i) = 0.0;
        fwrite(eclav.screen, "(1X,20('>'), 'DET DANS NORL05 EST NUL')");
        msg700("NORL05", assmie.element);
    }
    for (int32_t i = 1; i <= 3; ++i) n(i) = c[i - 1] / len;
    length = len;
}

void jac05(int32_t nnel, FView<double> dnxi, FView<double> dneta, FView<double> x, FView<double> dns1,
           FView<double> dns2, FView<double> jinv, double &da) {
    double g1[3] = {}, g2[3] = {}, n[3] = {}, e1[3], e2[3];
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t i = 0; i < 3; ++i) {
            g1[i] += dnxi(k) * x(3 * (k - 1) + i + 1);
            g2[i] += dneta(k) * x(3 * (k - 1) + i + 1);
        }
    // The length of g1 x g2 is the area element. This call comes before the divisions by l1 and
    // det because it catches a zero g1 or parallel tangents.
    norl05(FView<double>(g1, 3), FView<double>(g2, 3), FView<double>(n, 3), da);
    const double l1 = std::sqrt(dot3(g1, g1));
    // e1 follows g1, so j12 vanishes up to rounding and det equals da. A flat 4 by 2 rectangle
    // with edge 1-2 of length 4 gives g1 = (2, 0, 0), g2 = (0, 1, 0), da = 2 and jinv = diag(0.5,
    // 1).
    for (int32_t i = 0; i < 3; ++i) e1[i] = g1[i] / l1;
    e2[0] = n[1] * e1[2] - n[2] * e1[1];
    e2[1] = n[2] * e1[0] - n[0] * e1[2];
    e2[2] = n[0] * e1[1] - n[1] * e1[0];
    const double j11 = dot3(g1, e1), j12 = dot3(g1, e2), j21 = dot3(g2, e1), j22 = dot3(g2, e2);
    const double det = j11 * j22 - j12 * j21;
    jinv(1) = j22 / det;  // (1, 1)
    jinv(2) = -j21 / det; // (2, 1)
    jinv(3) = -j12 / det; // (1, 2)
    jinv(4) = j11 / det;  // (2, 2)
    for (int32_t k = 1; k <= nnel; ++k) {
        dns1(k) = jinv(1) * dnxi(k) + jinv(3) * dneta(k);
        dns2(k) = jinv(2) * dnxi(k) + jinv(4) * dneta(k);
    }
}

void ansgama(int32_t nnel, FView<double> x, FView<double> u, FView<double> t, FView<double> d, double &ga,
             double &gc, double &gd, double &gb) {
    (void)nnel;
    double xc[4][3], xr[4][3], dc[4][3], dr[4][3];
    for (int32_t k = 1; k <= 4; ++k) {
        position(x, u, k, xc[k - 1]);
        for (int32_t i = 1; i <= 3; ++i) {
            xr[k - 1][i - 1] = x(3 * (k - 1) + i);
            dc[k - 1][i - 1] = d(3 * (k - 1) + i);
            dr[k - 1][i - 1] = t(9 * (k - 1) + 6 + i);
        }
    }
    // 1/4 [(x_j - x_i) . (d_i + d_j) - (X_j - X_i) . (D_i + D_j)] on edge i-j.
    const auto edge = [&](int32_t i, int32_t j) {
        // Subtracting the initial product makes the strain zero in the undeformed state, even
        // where the directors are not normal to the edge.
        double s = 0.0;
        for (int32_t c = 0; c < 3; ++c)
            s += (xc[j][c] - xc[i][c]) * (dc[i][c] + dc[j][c]) - (xr[j][c] - xr[i][c]) * (dr[i][c] + dr[j][c]);
        // The quarter is one half for the edge tangent times one half for the mean director. On a
        // flat edge of length 2, raising node j by 0.1 with directors kept along z gives 0.2 / 4 =
        // 0.05.
        return s / 4.0;
    };
    ga = edge(0, 1);
    // Taken from node 4 to node 3, so that it runs along +xi like edge 1-2; the opposite order
    // would flip its sign in steptwo05.
    gc = edge(3, 2);
    gd = edge(0, 3);
    gb = edge(1, 2);
}

void stepone05(int32_t nnel, FView<double> dns1, FView<double> dns2, FView<double> x, FView<double> u,
               FView<double> t, FView<double> d, FView<double> x1, FView<double> x2, FView<double> d1,
               FView<double> d2, FView<double> strains) {
    double r1[3] = {}, r2[3] = {}, c1[3] = {}, c2[3] = {};
    // The gradients are summed over the nodes, so they must start from zero. The caller reuses
    // them for the strain-displacement matrix and the geometric stiffness.
    for (int32_t i = 1; i <= 3; ++i) x1(i) = x2(i) = d1(i) = d2(i) = 0.0;
    for (int32_t k = 1; k <= nnel; ++k) {
        double p[3];
        position(x, u, k, p);
        for (int32_t i = 1; i <= 3; ++i) {
            const double xr = x(3 * (k - 1) + i), dr = t(9 * (k - 1) + 6 + i), dc = d(3 * (k - 1) + i);
            x1(i) += dns1(k) * p[i - 1];
            x2(i) += dns2(k) * p[i - 1];
            d1(i) += dns1(k) * dc;
            d2(i) += dns2(k) * dc;
            r1[i - 1] += dns1(k) * xr;
            r2[i - 1] += dns2(k) * xr;
            c1[i - 1] += dns1(k) * dr;
            c2[i - 1] += dns2(k) * dr;
        }
    }
    const double a1[3] = {x1(1), x1(2), x1(3)}, a2[3] = {x2(1), x2(2), x2(3)}, b1[3] = {d1(1), d1(2), d1(3)},
                 b2[3] = {d2(1), d2(2), d2(3)};
    // Quadratic strains: a stretch of 1.1 along e1 gives 0.5 (1.21 - 1) = 0.105, while a rigid
    // rotation gives zero.
    strains(1) = 0.5 * (dot3(a1, a1) - dot3(r1, r1));
    strains(2) = 0.5 * (dot3(a2, a2) - dot3(r2, r2));
    strains(3) = dot3(a1, a2) - dot3(r1, r2);
    // The initial product is removed, so an initially curved shell starts without bending strain.
    strains(4) = dot3(a1, b1) - dot3(r1, c1);
    strains(5) = dot3(a2, b2) - dot3(r2, c2);
    strains(6) = (dot3(a1, b2) - dot3(r1, c2)) + (dot3(a2, b1) - dot3(r2, c1));
}

void steptwo05(double xi, double eta, FView<double> jinv, double ga, double gc, double gd, double gb,
               FView<double> strains) {
    // gamma_xi is constant in xi and linear in eta between the two edge values; at eta = -0.577
    // the weights are about 0.789 and 0.211. Sampling at the edges avoids shear locking in thin
    // shells.
    const double gxi = 0.5 * (1.0 - eta) * ga + 0.5 * (1.0 + eta) * gc;
    const double geta = 0.5 * (1.0 - xi) * gd + 0.5 * (1.0 + xi) * gb;
    // jinv takes the natural components to e1, e2; ansbbs applies the same combination to its
    // rows, and the two must stay consistent.
    strains(7) = jinv(1) * gxi + jinv(3) * geta;
    strains(8) = jinv(2) * gxi + jinv(4) * geta;
}

void stepthr05(FView<double> dmat, FView<double> resultants, FView<double> strains, FView<double> vprop) {
    const double e = vprop(2), nu = vprop(3), h = vprop(4);
    // es is 5/6 G h with G = E / (2 (1 + nu)), hence the factor 5/12. nu = 1 or -1 would divide by
    // zero.
    const double em = e * h / (1.0 - nu * nu), eb = em * h * h / 12.0, es = 0.4166666666666667 * e * h / (1.0 + nu);
    for (int32_t i = 1; i <= 64; ++i) dmat(i) = 0.0;
    const auto at = [&](int32_t i, int32_t j) -> double & { return dmat(i + 8 * (j - 1)); };
    // b = 0 fills the membrane block in rows 1 to 3 and b = 3 the bending block in rows 4 to 6; no
    // term couples them.
    for (int32_t b = 0; b <= 3; b += 3) {
        const double f = b == 0 ? em : eb;
        at(b + 1, b + 1) = at(b + 2, b + 2) = f;
        at(b + 1, b + 2) = at(b + 2, b + 1) = f * nu;
        at(b + 3, b + 3) = f * (1.0 - nu) / 2.0;
    }
    at(7, 7) = at(8, 8) = es;
    // All 8 strains enter the product, so stepone05 and steptwo05 must both have run. dmat is also
    // an output, used for the tangent and to scale the drilling stiffness.
    probc(resultants, dmat, strains, 8, 8, 1);
}

} // namespace voran
