// Shell frames and Jacobians.
#include "families/shells/shell_frames.hpp"

#include "fe/shapes/shapes.hpp"

#include <cmath>

namespace voran {

namespace {

using Vec = std::array<double, 3>;

// The order of the arguments fixes the sign: the frames below take e2 = e3 x e1, which makes e1,
// e2, e3 right-handed.
Vec cross(const Vec &a, const Vec &b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double dot(const Vec &a, const Vec &b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The vector must not have zero length, as the division would then yield NaN; coincident nodes or
// parallel tangents lead to that.
Vec unit(const Vec &a) {
    const double l = std::sqrt(dot(a, a));
    return {a[0] / l, a[1] / l, a[2] / l};
}

// Values below 1e-20 in magnitude are taken as 0.
double cleaned(double v) { return std::fabs(v) < 1e-20 ? 0.0 : v; }

} // namespace

// Builds the frame at the centre of the quadrilateral, projects the corner differences on its
// axes, then derives five coefficients for each side from those projections. The steps depend on
// each other in this order.
void cstcq4(FView<double> x, QuadFrame &q) {
    Vec p[4];
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i) p[k][i] = x(3 * k + i + 1);
    Vec g1{}, g2{};
    for (int i = 0; i < 3; ++i) {
        // Derivatives of the bilinear map at xi = eta = 0, where each shape function has slope
        // +-1/4. Corners (0,0), (2,0), (2,1), (0,1) give g1 = (1, 0, 0) and g2 = (0, 0.5, 0).
        g1[i] = (-p[0][i] + p[1][i] + p[2][i] - p[3][i]) / 4.0;
        g2[i] = (-p[0][i] - p[1][i] + p[2][i] + p[3][i]) / 4.0;
    }
    q.e1 = unit(g1);
    q.e3 = unit(cross(g1, g2));
    // Already of unit length, being the product of two perpendicular unit vectors. g2 itself would
    // not do, since it is not perpendicular to g1 in a skewed element.
    q.e2 = cross(q.e3, q.e1);
    for (int j = 0; j < 3; ++j) {
        // Stored by columns with the axes as rows, so t times a global vector gives its local
        // components; e3 is found at indices 2, 5 and 8.
        q.t[3 * j] = q.e1[j];
        q.t[3 * j + 1] = q.e2[j];
        q.t[3 * j + 2] = q.e3[j];
    }
    // Component of X_i - X_j along an axis, hence x21 = -x12. For a warped element the part along
    // e3 drops out.
    auto along = [&](const Vec &e, int i, int j) {
        return e[0] * (p[i - 1][0] - p[j - 1][0]) + e[1] * (p[i - 1][1] - p[j - 1][1]) +
               e[2] * (p[i - 1][2] - p[j - 1][2]);
    };
    q.x12 = along(q.e1, 1, 2), q.x21 = along(q.e1, 2, 1), q.x31 = along(q.e1, 3, 1), q.x32 = along(q.e1, 3, 2);
    q.x34 = along(q.e1, 3, 4), q.x41 = along(q.e1, 4, 1), q.x42 = along(q.e1, 4, 2);
    q.y12 = along(q.e2, 1, 2), q.y21 = along(q.e2, 2, 1), q.y31 = along(q.e2, 3, 1), q.y32 = along(q.e2, 3, 2);
    q.y34 = along(q.e2, 3, 4), q.y41 = along(q.e2, 4, 1), q.y42 = along(q.e2, 4, 2);
    // Sides 1-2, 2-3, 3-4 and 4-1 in turn. Only x32 and y32 are kept for the second side, so their
    // sign is turned; a and d are odd in the differences and would come out reversed without it.
    const double xs[4] = {q.x12, -q.x32, q.x34, q.x41};
    const double ys[4] = {q.y12, -q.y32, q.y34, q.y41};
    for (int s = 0; s < 4; ++s) {
        // A side of length 2 along e1 has xij = -2 and yij = 0, so l2 = 4, a = 0.5, b = 0, c =
        // 0.25 and e = -0.5. The projected side must have a length, as every coefficient divides
        // by l2.
        const double xij = xs[s], yij = ys[s], l2 = xij * xij + yij * yij;
        q.a[s] = -xij / l2;
        q.b[s] = 0.75 * xij * yij / l2;
        q.c[s] = (0.25 * xij * xij - 0.5 * yij * yij) / l2;
        q.d[s] = -yij / l2;
        q.e[s] = (0.25 * yij * yij - 0.5 * xij * xij) / l2;
    }
}

// The rows of J are the derivatives of the position in xi, eta and zeta. h holds n nodal
// thicknesses followed by the layer's eccentricity, so it needs n + 1 values. The frame is written
// only for mode 1; with another mode e1, e2 and e3 are left untouched.
void jacmc(FView<double> x, FView<double> vn, FView<double> vdn, FView<double> h, double zeta, FView<double> normals,
           FView<double> jinv, double &detj, FView<double> e1, FView<double> e2, FView<double> e3, int32_t mode,
           int32_t n) {
    const double ecc = h(n + 1);
    double j[3][3] = {};
    for (int c = 0; c < 3; ++c) {
        double r1 = 0.0, r2 = 0.0, r3 = 0.0;
        for (int k = 1; k <= n; ++k) {
            const double v = normals(3 * (k - 1) + c + 1);
            // The point lies on the node's normal at the layer's own height: h = 0.02, zeta = 1
            // and ecc = 0.05 put it 0.06 from the node. The eccentricity does not vary with zeta
            // and so is absent from r3.
            const double p = x(3 * (k - 1) + c + 1) + (0.5 * h(k) * zeta + ecc) * v;
            r1 += vdn(2 * k - 1) * p;
            r2 += vdn(2 * k) * p;
            r3 += vn(k) * 0.5 * h(k) * v;
        }
        j[0][c] = r1;
        j[1][c] = r2;
        j[2][c] = r3;
    }
    // Keeps its sign and is formed from the uncleaned terms; only the cofactors below use the
    // cleaned copy. It must not be 0, since the inverse divides by it.
    detj = j[0][0] * j[1][1] * j[2][2] + j[0][1] * j[1][2] * j[2][0] + j[0][2] * j[1][0] * j[2][1] -
           j[0][2] * j[1][1] * j[2][0] - j[0][0] * j[1][2] * j[2][1] - j[0][1] * j[1][0] * j[2][2];
    double a[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = cleaned(j[r][c]);
    // J^-1 (r, c) = cofactor (c, r) / det J.
    auto inv = [&](int r, int c) {
        // Cyclic indices carry the cofactor's sign, so no (-1)^(r+c) is needed: r = 0, c = 1 gives
        // a21 a02 - a22 a01.
        const int r1 = (c + 1) % 3, r2 = (c + 2) % 3, c1 = (r + 1) % 3, c2 = (r + 2) % 3;
        return (a[r1][c1] * a[r2][c2] - a[r1][c2] * a[r2][c1]) / detj;
    };
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) jinv(3 * c + r + 1) = inv(r, c);
    if (mode != 1) return;
    // Rows 1 and 2 are taken at this zeta and eccentricity, so the frame is tangent to the layer's
    // surface there and not to the reference surface.
    const Vec row1{j[0][0], j[0][1], j[0][2]}, row2{j[1][0], j[1][1], j[1][2]};
    const Vec u1 = unit(row1), u3 = unit(cross(u1, row2)), u2 = cross(u3, u1);
    for (int i = 0; i < 3; ++i) {
        e1(i + 1) = cleaned(u1[i]);
        e2(i + 1) = cleaned(u2[i]);
        e3(i + 1) = cleaned(u3[i]);
    }
}

namespace {

// The gradient and displacement blocks of calvlmc/calvnmc and calvl/calvn,
// with the distance of the layer from the nodes m = ecc + zeta h_k/2.
void gradient_blocks(FView<double> vn, FView<double> vdn, double zeta, FView<double> h, double ecc,
                     FView<double> normals, int32_t n, FView<double> g) {
    // Each node owns a 9 x 6 block stored by columns, 54 values. Rows 1 to 3 are the xi, eta and
    // zeta derivatives of the first displacement component, 4 to 6 of the second and 7 to 9 of the
    // third. Only the terms that can be non-zero are written, so the caller must pass an array set
    // to zero, as copmc68 does.
    for (int32_t k = 1; k <= n; ++k) {
        const int64_t base = 54 * int64_t(k - 1);
        auto at = [&](int row, int col) -> double & { return g(base + 9 * (col - 1) + row); };
        const double dxi = vdn(2 * k - 1), deta = vdn(2 * k);
        const double m = 0.5 * zeta * h(k) + ecc;
        // The rotation part of the displacement is N_k m (Theta x V). Its xi and eta derivatives
        // act on N_k, while the zeta derivative acts on m and leaves h_k/2.
        const double abc[3] = {m * dxi, m * deta, 0.5 * h(k) * vn(k)};
        const double vx = normals(3 * k - 2), vy = normals(3 * k - 1), vz = normals(3 * k);
        // Translations: the derivatives of N_k in xi and eta.
        for (int comp = 0; comp < 3; ++comp) {
            // The third row of each component stays 0, because a translation does not vary through
            // the thickness.
            at(3 * comp + 1, comp + 1) = dxi;
            at(3 * comp + 2, comp + 1) = deta;
        }
        // Rotations: Theta x V, Theta = (1, 0, 0) gives (0, -Vz, Vy), and so on.
        for (int r = 0; r < 3; ++r) {
            // With V = (0, 0, 1) a rotation about x moves the second component by -m, one about y
            // the first by +m, and one about z nothing.
            at(4 + r, 4) = -vz * abc[r];
            at(7 + r, 4) = vy * abc[r];
            at(1 + r, 5) = vz * abc[r];
            at(7 + r, 5) = -vx * abc[r];
            at(1 + r, 6) = -vy * abc[r];
            at(4 + r, 6) = vx * abc[r];
        }
    }
}

void displacement_blocks(FView<double> vn, double zeta, FView<double> h, double ecc, FView<double> normals, int32_t n,
                         FView<double> hm) {
    // The 3 x 6 block of a node, 18 values by columns, has the same lever arm and signs as
    // gradient_blocks; the two must change together. The zeros are not written here either.
    for (int32_t k = 1; k <= n; ++k) {
        const int64_t base = 18 * int64_t(k - 1);
        auto at = [&](int row, int col) -> double & { return hm(base + 3 * (col - 1) + row); };
        const double nk = vn(k), mn = (0.5 * zeta * h(k) + ecc) * nk;
        const double vx = normals(3 * k - 2), vy = normals(3 * k - 1), vz = normals(3 * k);
        at(1, 1) = nk;
        at(2, 2) = nk;
        at(3, 3) = nk;
        at(2, 4) = -mn * vz;
        at(3, 4) = mn * vy;
        at(1, 5) = mn * vz;
        at(3, 5) = -mn * vx;
        at(1, 6) = -mn * vy;
        at(2, 6) = mn * vx;
    }
}

// Natural coordinates of the nodes of the six-node triangle and of the
// eight-node quadrilateral.
constexpr double kCln6[2][6] = {{1, 0, 0, 0.5, 0, 0.5}, {0, 1, 0, 0.5, 0.5, 0}};
// Corners first, then the middles of the sides: node 5 at (0, -1) lies between 1 and 2, node 8 at
// (-1, 0) between 4 and 1.
constexpr double kCln8[2][8] = {{-1, 1, 1, -1, 0, 1, 0, -1}, {-1, -1, 1, 1, -1, 0, 1, 0}};

// The tangents g1 = sum X_k dN_k/dxi and g2 = sum X_k dN_k/deta.
void tangents(FView<double> x, FView<double> vdn, int32_t n, Vec &g1, Vec &g2) {
    // The sums below accumulate, and the callers hand in vectors without values.
    g1 = {0.0, 0.0, 0.0};
    g2 = {0.0, 0.0, 0.0};
    for (int32_t k = 1; k <= n; ++k)
        for (int i = 0; i < 3; ++i) {
            g1[i] += x(3 * (k - 1) + i + 1) * vdn(2 * k - 1);
            g2[i] += x(3 * (k - 1) + i + 1) * vdn(2 * k);
        }
}

// Components below 1e-15 in magnitude taken as 0.
Vec trimmed(Vec v) {
    // The threshold is absolute, so on a tangent it depends on the unit of the coordinates; on a
    // unit vector it removes rounding residue.
    for (double &c : v)
        if (std::fabs(c) < 1e-15) c = 0.0;
    return v;
}

// Adds k V V^T to the rotation block of every node through add(r, c, value)
// for r <= c.
template <class Add> void drilling_terms(double k, FView<double> normals, int32_t n, Add add) {
    // The rotations of node j are unknowns r0 + 1 to r0 + 3, for node 2 numbers 10 to 12. The term
    // k V V^T resists only the rotation about the normal V; a rotation about an axis in the
    // tangent plane gets nothing from it.
    for (int32_t j = 1; j <= n; ++j) {
        const int32_t r0 = 6 * (j - 1) + 3;
        for (int32_t b = 1; b <= 3; ++b)
            for (int32_t a = 1; a <= b; ++a)
                add(r0 + a, r0 + b, k * normals(3 * (j - 1) + a) * normals(3 * (j - 1) + b));
    }
}

} // namespace

void calvlmc(FView<double> vn, FView<double> vdn, double zeta, FView<double> h, FView<double> normals, int32_t n,
             FView<double> g) {
    // Here h must hold n + 1 values, the last being the layer's distance from the reference
    // surface.
    gradient_blocks(vn, vdn, zeta, h, h(n + 1), normals, n, g);
}

void calvnmc(FView<double> vn, double zeta, FView<double> h, FView<double> normals, int32_t n, FView<double> hm) {
    displacement_blocks(vn, zeta, h, h(n + 1), normals, n, hm);
}

void calvl(FView<double> vn, FView<double> vdn, double zeta, FView<double> h, FView<double> normals, int32_t n,
           FView<double> b) {
    // With eccentricity 0 the nodes lie on the mid-surface, and only n thicknesses are read.
    gradient_blocks(vn, vdn, zeta, h, 0.0, normals, n, b);
}

void calvn(FView<double> vn, double zeta, FView<double> h, FView<double> normals, int32_t n, FView<double> a) {
    displacement_blocks(vn, zeta, h, 0.0, normals, n, a);
}

// Fills the nodes' natural coordinates and unit normals. The normal is g1 x g2, so the numbering
// of the nodes decides which side is the upper one. Any n other than 6 is handled as the
// eight-node shape.
void repere(FView<int32_t> kn, FView<double> xi, FView<double> eta, FView<double> normals, FView<double> x, int32_t n) {
    const bool triangle = n == 6;
    double vn[8], vdn[16];
    for (int32_t i = 1; i <= n; ++i) {
        xi(i) = triangle ? kCln6[0][i - 1] : kCln8[0][i - 1];
        eta(i) = triangle ? kCln6[1][i - 1] : kCln8[1][i - 1];
        inter1(xi(i), eta(i), kn, FView<double>(vn, 8), FView<double>(vdn, 16), triangle ? "MBT6    " : "MBQ8    ");
        Vec g1, g2;
        tangents(x, FView<double>(vdn, 16), n, g1, g2);
        // Trimmed before the products and again after scaling, so that a flat element lying in a
        // coordinate plane gets exact zeros in its normals.
        const Vec v = trimmed(unit(cross(trimmed(g1), trimmed(g2))));
        for (int c = 0; c < 3; ++c) normals(3 * (i - 1) + c + 1) = v[c];
    }
}

// Frame of the reference surface at the point whose derivatives are in vdn: thickness and
// eccentricity play no part, unlike in jacmc. e1 follows the xi direction, so it turns with the
// element's numbering.
void reploc(FView<double> e1, FView<double> e2, FView<double> e3, FView<double> x, FView<double> /*unused*/,
            FView<double> vdn, int32_t n) {
    Vec g1, g2;
    tangents(x, vdn, n, g1, g2);
    const Vec u3 = unit(cross(g1, g2)), u1 = unit(g1), u2 = cross(u3, u1);
    for (int i = 0; i < 3; ++i) {
        e1(i + 1) = u1[i];
        e2(i + 1) = u2[i];
        e3(i + 1) = u3[i];
    }
}

void rigoz(double k, FView<double> normals, int32_t n, FView<double> kmat) {
    // Upper triangle packed by columns, which relies on r <= c from drilling_terms: term (4, 5)
    // goes to 5 * 4 / 2 + 4 = 14. The values are added to what kmat already holds.
    drilling_terms(k, normals, n, [&](int32_t r, int32_t c, double v) { kmat(int64_t(c) * (c - 1) / 2 + r) += v; });
}

void rigoz_full(double k, FView<double> normals, int32_t n, FView<double> kmat) {
    const int64_t order = 6 * int64_t{n};
    drilling_terms(k, normals, n, [&](int32_t r, int32_t c, double v) {
        kmat(r + (c - 1) * order) += v;
        // Mirrors the term into the lower triangle; the test keeps a diagonal term from being
        // added twice. For n = 8, (4, 5) is at 4 + 4 * 48 = 196 and its mirror at 5 + 3 * 48 =
        // 149.
        if (r != c) kmat(c + (r - 1) * order) += v;
    });
}

// Converts between six words after `offset`, in the order 11, 22, 12, 23, 13, 33, and a symmetric
// 3 x 3 matrix. Direction 1 fills the matrix, any other value fills the vector. Shear terms are
// copied without a factor of 2.
void rvcoq(int32_t offset, FView<double> v, FView<double> m, int32_t direction) {
    auto mm = [&](int i, int j) -> double & { return m(3 * (j - 1) + i); };
    if (direction == 1) {
        mm(1, 1) = v(offset + 1);
        mm(2, 2) = v(offset + 2);
        mm(1, 2) = mm(2, 1) = v(offset + 3);
        mm(2, 3) = mm(3, 2) = v(offset + 4);
        mm(1, 3) = mm(3, 1) = v(offset + 5);
        mm(3, 3) = v(offset + 6);
        return;
    }
    v(offset + 1) = mm(1, 1);
    v(offset + 2) = mm(2, 2);
    // The mean keeps the symmetric part if the matrix has lost its symmetry: 3 and 5 give 4. For a
    // matrix filled by direction 1 it returns the original word.
    v(offset + 3) = (mm(1, 2) + mm(2, 1)) / 2.0;
    v(offset + 4) = (mm(2, 3) + mm(3, 2)) / 2.0;
    v(offset + 5) = (mm(1, 3) + mm(3, 1)) / 2.0;
    v(offset + 6) = mm(3, 3);
}

} // namespace voran
