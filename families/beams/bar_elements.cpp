// Element numerics of the bars (families 7 and 8): integration block,
// stiffness, normal forces, mass, self weight and the follower-force
// stiffness.  Each 2D routine has a 3D twin; both run one routine written
// for the bar's dimension.
#include "families/beams/bars.hpp"

#include "fe/shapes/rule_suppliers.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"
#include "records/modules.hpp"

#include <cmath>

namespace voran {

namespace {

// Coordinate i of node a; a coordinate the model does not have is 0.
double coordinate(FView<double> vcore, int32_t a, int32_t i) {
    // The stride is the model's dimension, not the bar's, so a 3D bar in a 2D model reads its
    // plane coordinates correctly and gets 0 for the third. With ndim = 2, coordinate 1 of node 2
    // is entry 3.
    return i <= codl.ndim ? vcore(int64_t{a - 1} * codl.ndim + i) : 0.0;
}

// The middle node lies within 1e-5 L of the midpoint of the ends in every
// coordinate.
bool straight(FView<double> vcore, int32_t dim, double l) {
    for (int32_t i = 1; i <= dim; ++i) {
        const double mid = (coordinate(vcore, 1, i) + coordinate(vcore, 2, i)) / 2.0;
        // Written as a negated strict test so that a NaN coordinate, or a chord of length 0,
        // counts as not straight.
        if (!(std::fabs(coordinate(vcore, 3, i) - mid) < 1e-5 * l)) return false;
    }
    return true;
}

bool closed_form(FView<double> vcore, int32_t dim, int32_t nnel, double l) {
    // The node count is tested first because straight reads node 3, which a 2-node bar does not
    // have.
    return nnel == 2 || straight(vcore, dim, l);
}

void clear(FView<double> a, int64_t n) {
    for (int64_t i = 1; i <= n; ++i) a(i) = 0.0;
}

// K := 0, then K(a i, b j) = scale c(a, b) v_i v_j for the nodes a, b of a
// bar of nnel nodes (coefficients by rows, nnel x nnel).
template <std::size_t N>
void node_blocks(FView<double> k, int32_t ndle, int32_t dim, int32_t nnel, const std::array<double, N> &c,
                 double scale, const BarVector &v) {
    clear(k, int64_t{ndle} * ndle);
    for (int32_t a = 1; a <= nnel; ++a)
        for (int32_t b = 1; b <= nnel; ++b)
            for (int32_t i = 1; i <= dim; ++i)
                for (int32_t j = 1; j <= dim; ++j) {
                    // Matrices are stored by columns with ndle rows. For dim = 2 and ndle = 4,
                    // node 2 direction 1 against node 1 direction 2 is row 3, column 2, entry 7.
                    const int64_t row = int64_t{a - 1} * dim + i, col = int64_t{b - 1} * dim + j;
                    k(row + (col - 1) * ndle) = scale * c[std::size_t((a - 1) * nnel + b - 1)] *
                                                v[std::size_t(i - 1)] * v[std::size_t(j - 1)];
                }
}

// Nodes 1 and 2 are the ends, xi = -1 and xi = 1, and node 3 is the middle, xi = 0. The
// derivatives sum to 0 at every xi, so a translation of the whole bar gives no strain.
void shape_functions(double xi, FView<double> n, FView<double> dn, int32_t nnel) {
    if (nnel == 2) {
        n(1) = (1.0 - xi) / 2.0;
        n(2) = (1.0 + xi) / 2.0;
        dn(1) = -0.5;
        dn(2) = 0.5;
        return;
    }
    n(1) = xi * (xi - 1.0) / 2.0;
    n(2) = xi * (xi + 1.0) / 2.0;
    n(3) = 1.0 - xi * xi;
    dn(1) = xi - 0.5;
    dn(2) = xi + 0.5;
    dn(3) = -2.0 * xi;
}

// n Gauss points with the functions of nnel nodes at each.
void integration_block(FView<double> w, FView<double> vn, FView<double> vdn, int32_t n, int32_t nnel) {
    FArray<double> xi(n);
    gausst(n, xi.view(), w);
    // The offset steps by the number of points n, while readers step by the number of nodes; the
    // two agree because both callers pass equal values.
    for (int32_t p = 1; p <= n; ++p)
        shape_functions(xi(p), vn.at(int64_t{p - 1} * n + 1), vdn.at(int64_t{p - 1} * n + 1), nnel);
}

// Row b such that b . u is the axial strain at one point of a 3-node bar. The tangent xxi = dx/dxi
// is summed from the nodes, and j2 is its squared length: one factor 1/sqrt(j2) makes the tangent
// a unit vector, the other turns d/dxi into d/ds. Callers needing the Jacobian must take the
// square root of j2. For a straight bar of length 4 along x with a centred middle node, xxi = 2,
// j2 = 4 and b = dn / 2.
void strain_row(FView<double> vcore, FView<double> dn, FView<double> b, double &j2, int32_t dim) {
    BarVector xxi{};
    for (int32_t a = 1; a <= 3; ++a)
        for (int32_t i = 1; i <= dim; ++i) xxi[std::size_t(i - 1)] += dn(a) * coordinate(vcore, a, i);
    j2 = 0.0;
    for (int32_t i = 0; i < dim; ++i) j2 += xxi[std::size_t(i)] * xxi[std::size_t(i)];
    for (int32_t a = 1; a <= 3; ++a)
        for (int32_t i = 1; i <= dim; ++i) b(int64_t{a - 1} * dim + i) = dn(a) * xxi[std::size_t(i - 1)] / j2;
}

double axial_stiffness(FView<double> vpe, FView<double> vpg) { return vpe(2) * vpg(1); }

void stiffness(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> w, FView<double> vdn,
               FView<double> k, int32_t ndle, FView<double> vpts, FView<double> vlong, FView<int32_t> kprop,
               int32_t nnel, int32_t &npi, int32_t icod, int32_t dim) {
    // Set before the branch, so the caller gets the point count even when the closed form returns
    // early without using the points.
    npi = nnel;
    const BarChord ch = bar_chord(vcore, dim);
    const double es = axial_stiffness(vpe, vpg);
    if (closed_form(vcore, dim, nnel, ch.l)) {
        // kf multiplies the unnormalised chord d twice, hence the cube: with E S = 100 and d = (2,
        // 0), kf = 12.5 and the first term is 12.5 * 4 = 50 = E S / L. Each row of the
        // coefficients below sums to 0, so a translation produces no force.
        double kf = es / (ch.l * ch.l * ch.l), k2 = es / ch.l;
        if (plas.imet == 2) dtangt(vcore, vpe, vpg, kprop, vlong, vpts, kf, k2, nnel, icod, dim);
        // k d d^T = (E S / L) t t^T; the 3-node factor keeps its eleven 3s.
        if (nnel == 2)
            node_blocks(k, ndle, dim, 2, std::array<double, 4>{1, -1, -1, 1}, kf, ch.d);
        else
            node_blocks(k, ndle, dim, 3, std::array<double, 9>{7, 1, -8, 1, 7, -8, -8, -8, 16}, kf * 0.33333333333,
                        ch.d);
        return;
    }
    clear(k, int64_t{ndle} * ndle);
    FArray<double> b(3 * dim);
    // Curved bar: sums E S b b^T ds over three points, with ds = sqrt(j2) w. w and vdn must
    // already hold the 3-point integration block; the closed form reads neither.
    for (int32_t p = 1; p <= 3; ++p) {
        double j2 = 0.0;
        strain_row(vcore, vdn.at(3 * (p - 1) + 1), b.view(), j2, dim);
        const double factor = es * std::sqrt(j2) * w(p);
        for (int32_t r = 1; r <= 3 * dim; ++r)
            for (int32_t s = 1; s <= 3 * dim; ++s) k(r + int64_t{s - 1} * ndle) += factor * b(r) * b(s);
    }
}

void normal_forces(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> vpts,
                   FView<double> vlong, FView<int32_t> kprop, int32_t nnel, int32_t icod, int32_t dim) {
    const BarChord ch = bar_chord(vcore, dim);
    const double es = axial_stiffness(vpe, vpg);
    if (closed_form(vcore, dim, nnel, ch.l)) {
        double kf = es / (ch.l * ch.l * ch.l), k2 = es / ch.l;
        // Called before vpts is overwritten below, so dtangt is given the values that came in.
        if (plas.imet == 2) dtangt(vcore, vpe, vpg, kprop, vlong, vpts, kf, k2, nnel, icod, dim);
        // Axial displacements of the nodes.
        double a[3] = {0, 0, 0};
        for (int32_t n = 1; n <= nnel; ++n)
            for (int32_t i = 1; i <= dim; ++i) a[n - 1] += ch.t[std::size_t(i - 1)] * u(int64_t{n - 1} * dim + i);
        if (nnel == 2) {
            vpts(1) = vpts(2) = vpts(3) = k2 * (a[1] - a[0]);
        } else {
            // These are k2 times 2 dN/dxi . a at xi = -1, 1 and 0. At xi = -1 the derivatives
            // (-1.5, -0.5, 2) double to (-3, -1, 4). A uniform stretch a = (0, 1, 0.5) gives k2 at
            // all three points.
            vpts(1) = k2 * (4 * a[2] - 3 * a[0] - a[1]);
            vpts(2) = k2 * (a[0] - 4 * a[2] + 3 * a[1]);
            vpts(3) = k2 * (a[1] - a[0]);
        }
        return;
    }
    FArray<double> n(3), dn(3), b(3 * dim);
    // End 1, end 2, then the middle: the same order of vpts as in the closed form, not the order
    // of the Gauss points.
    const double at[3] = {-1.0, 1.0, 0.0};
    for (int32_t p = 1; p <= 3; ++p) {
        shape_functions(at[p - 1], n.view(), dn.view(), 3);
        double j2 = 0.0;
        strain_row(vcore, dn.view(), b.view(), j2, dim);
        double strain = 0.0;
        for (int32_t r = 1; r <= 3 * dim; ++r) strain += b(r) * u(r);
        vpts(p) = es * strain;
    }
}

void mass(double ro, FView<double> vpg, FView<double> vcore, FView<double> m, int32_t ndle, int32_t dim) {
    const BarChord ch = bar_chord(vcore, dim);
    const double total = ro * vpg(1) * ch.l;
    // Left in the shared record as well as used here; it is the mass of the whole bar on its chord
    // length, also when the middle node is off the chord.
    calmas.mass = total;
    // The node count comes from the size of the matrix: ndle = 6 means 3 nodes in 2D but 2 nodes
    // in 3D. The coefficients sum to 6 and to 30, the divisors, so a unit axial motion carries the
    // whole mass. Because the blocks use t t^T, motion across the bar carries none.
    const int32_t nnel = ndle / dim;
    if (nnel == 2)
        node_blocks(m, ndle, dim, 2, std::array<double, 4>{2, 1, 1, 2}, total / 6.0, ch.t);
    else
        node_blocks(m, ndle, dim, 3, std::array<double, 9>{4, -1, 2, -1, 4, 2, 2, 2, 16}, total / 30.0, ch.t);
}

void self_weight(FView<double> f, FView<double> vpg, FView<double> vcore, FView<double> body, int32_t ndle,
                 int32_t dim) {
    const BarChord ch = bar_chord(vcore, dim);
    clear(f, ndle);
    double along = 0.0;
    for (int32_t i = 1; i <= dim; ++i) along += body(i) * ch.t[std::size_t(i - 1)];
    // Only the part of the body load along the bar is kept, half at each end; a middle node keeps
    // the 0 from clear. With t = (0.6, 0.8), load (0, -10) and section times length 2, along = -8
    // and each end receives (-4.8, -6.4).
    const double end_force = vpg(1) * ch.l / 2.0 * along;
    for (int32_t node = 1; node <= 2; ++node)
        for (int32_t i = 1; i <= dim; ++i) f(int64_t{node - 1} * dim + i) = end_force * ch.t[std::size_t(i - 1)];
}

} // namespace

// Uses the two end nodes only, so l and t describe the chord even for a curved bar. At zero length
// the division is skipped and t keeps its initial value.
BarChord bar_chord(FView<double> vcore, int32_t dim) {
    BarChord ch;
    double l2 = 0.0;
    for (int32_t i = 1; i <= dim; ++i) {
        const double d = coordinate(vcore, 2, i) - coordinate(vcore, 1, i);
        ch.d[std::size_t(i - 1)] = d;
        l2 += d * d;
    }
    ch.l = std::sqrt(l2);
    if (ch.l > 0.0)
        for (int32_t i = 0; i < dim; ++i) ch.t[std::size_t(i)] = ch.d[std::size_t(i)] / ch.l;
    return ch;
}

// Compares the tangent at each end with the one at the middle of a 3-node bar. On a straight bar
// from 0 to 1 with the middle node at m, the end tangents are 2m - 0.5 and 1.5 - 2m, so the bar
// folds unless 0.25 < m < 0.75.
bool bar_folds(FView<double> vcore, int32_t dim) {
    // dN/dxi of the ends and the middle node at xi = -1, 0 and 1.
    const double dn[3][3] = {{-1.5, -0.5, 2.0}, {-0.5, 0.5, 0.0}, {0.5, 1.5, -2.0}};
    BarVector x[3]{};
    for (int32_t p = 0; p < 3; ++p)
        for (int32_t a = 1; a <= 3; ++a)
            for (int32_t i = 1; i <= dim; ++i) x[p][std::size_t(i - 1)] += dn[p][a - 1] * coordinate(vcore, a, i);
    for (int32_t p : {0, 2}) {
        double along = 0.0;
        for (int32_t i = 0; i < dim; ++i) along += x[p][std::size_t(i)] * x[1][std::size_t(i)];
        // The negated test also reports a fold when a tangent vanishes or a coordinate is NaN.
        if (!(along > 0.0)) return true;
    }
    return false;
}

void inter7(double xi, FView<double> n, FView<double> dn, int32_t nnel) { shape_functions(xi, n, dn, nnel); }
void inter8(double xi, FView<double> n, FView<double> dn) { shape_functions(xi, n, dn, 3); }

void int7(FView<double> w, FView<double> vn, FView<double> vdn, int32_t nnel, int32_t &npi) {
    // As many points as nodes, which the storage step of integration_block depends on.
    npi = nnel;
    integration_block(w, vn, vdn, nnel, nnel);
}

void int8b3(FView<double> w, FView<double> vn, FView<double> vdn, int32_t &npi) {
    npi = 3;
    integration_block(w, vn, vdn, 3, 3);
}

void calb07(FView<double> vcore, FView<double> dn, FView<double> b, double &j2) { strain_row(vcore, dn, b, j2, 2); }
void calb08(FView<double> vcore, FView<double> dn, FView<double> b, double &j2) { strain_row(vcore, dn, b, j2, 3); }

void rigbb(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> w, FView<double> vdn,
           FView<double> k, int32_t ndle, FView<double> vpts, FView<double> vlong, FView<int32_t> kprop, int32_t nnel,
           int32_t &npi, int32_t icod) {
    stiffness(vpe, vpg, vcore, w, vdn, k, ndle, vpts, vlong, kprop, nnel, npi, icod, 2);
}

void rigbt(FView<double> vpe, FView<double> vpg, FView<double> vcore, FView<double> w, FView<double> vdn,
           FView<double> k, int32_t ndle, FView<double> vpts, FView<double> vlong, FView<int32_t> kprop, int32_t nnel,
           int32_t &npi, int32_t icod) {
    stiffness(vpe, vpg, vcore, w, vdn, k, ndle, vpts, vlong, kprop, nnel, npi, icod, 3);
}

void conbb(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> vpts,
           FView<double> vlong, FView<int32_t> kprop, int32_t nnel, int32_t icod) {
    normal_forces(u, vcore, vpg, vpe, vpts, vlong, kprop, nnel, icod, 2);
}

void conbt(FView<double> u, FView<double> vcore, FView<double> vpg, FView<double> vpe, FView<double> vpts,
           FView<double> vlong, FView<int32_t> kprop, int32_t nnel, int32_t icod) {
    normal_forces(u, vcore, vpg, vpe, vpts, vlong, kprop, nnel, icod, 3);
}

void mass07(double ro, FView<double> vpg, FView<double> vcore, FView<double> m, int32_t ndle) {
    mass(ro, vpg, vcore, m, ndle, 2);
}
void mass08(double ro, FView<double> vpg, FView<double> vcore, FView<double> m, int32_t ndle) {
    mass(ro, vpg, vcore, m, ndle, 3);
}

void poi7(FView<double> f, FView<double> vpg, FView<double> vcore, FView<double> body, int32_t ndle) {
    self_weight(f, vpg, vcore, body, ndle, 2);
}
void poi8(FView<double> f, FView<double> vpg, FView<double> vcore, FView<double> body, int32_t ndle) {
    self_weight(f, vpg, vcore, body, ndle, 3);
}

// For 2D bars only: the unknowns are numbered u, v per node. flam07.value selects which entry of
// vpe is the load; any other value gives a zero matrix. No Jacobian appears, because the normal
// times ds is dx/dxi turned by a right angle, so the length cancels.
void rigprs(FView<double> vpe, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> k, int32_t nnel,
            int32_t ndle, int32_t npi) {
    const double f = flam07.value == 1 ? vpe(2) : flam07.value == 2 ? vpe(3) : 0.0;
    clear(k, int64_t{ndle} * ndle);
    for (int32_t p = 1; p <= npi; ++p) {
        const int64_t at = int64_t{p - 1} * nnel;
        for (int32_t a = 1; a <= nnel; ++a)
            for (int32_t b = 1; b <= nnel; ++b) {
                // fab changes sign when a and b are swapped and is 0 for a = b. With the opposite
                // signs of the two updates below, this makes k symmetric. For 2 nodes the bracket
                // is 0.5 at every xi and the weights sum to 2, so the entries (u1, v2) and (v2,
                // u1) both end at 0.5 f.
                const double fab = 0.5 * f * w(p) * (vn(at + a) * vdn(at + b) - vdn(at + a) * vn(at + b));
                const int64_t ua = 2 * a - 1, va = 2 * a, ub = 2 * b - 1, vb = 2 * b;
                k(ua + (vb - 1) * ndle) += fab;
                k(va + (ub - 1) * ndle) -= fab;
            }
    }
}

} // namespace voran
