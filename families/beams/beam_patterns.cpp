// Beam stiffness patterns, selection matrices and their congruence product.
#include "families/beams/beam_patterns.hpp"

#include "fe/dense_products.hpp"
#include "kernel/messages.hpp"

namespace voran {

namespace {

// Entry (i, j) of a matrix of leading dimension ld, by columns.
double &at(FView<double> m, int32_t ld, int32_t i, int32_t j) { return m(i + int64_t{j - 1} * ld); }

// The builders below write just their nonzero entries, so each clears its matrix first. The loop
// runs over n1 * n2 consecutive values, which requires a leading dimension equal to n1; the
// product is taken in 64 bits.
void clear(FView<double> m, int32_t n1, int32_t n2) {
    for (int64_t k = 1; k <= int64_t{n1} * n2; ++k) m(k) = 0.0;
}

void scale(FView<double> m, int32_t n1, int32_t n2, double x) {
    for (int64_t k = 1; k <= int64_t{n1} * n2; ++k) m(k) *= x;
}

// Degrees of freedom per node of an element of n2 degrees of freedom: 3 for
// plane beams (6 or 9), 6 for 3D beams (12 or 18), 0 otherwise.
int32_t dofs_per_node(int32_t n2) {
    if (n2 == 6 || n2 == 9) return 3;
    if (n2 == 12 || n2 == 18) return 6;
    // 0 marks a size that is not a beam's; calcmat1 then returns a zero matrix, while calcmat2 and
    // calcmatr report it.
    return 0;
}

struct Entry {
    int32_t i, j;
    double value;
};

// Assigns and does not add, so a position listed twice would keep its last value. Most symmetric
// patterns below list the upper triangle alone and need completing before use as full matrices.
template <std::size_t N> void put(FView<double> m, int32_t ld, const Entry (&entries)[N]) {
    for (const Entry &e : entries) at(m, ld, e.i, e.j) = e.value;
}

} // namespace

// With iopt 2, c holds a valid upper triangle only; it is mirrored in place before the product, so
// the caller's c is changed. With iopt 1, c must already be full.
void prtcbc(FView<double> a, FView<double> c, FView<double> b, int32_t m, int32_t n, int32_t iopt) {
    if (iopt == 2) {
        for (int32_t j = 2; j <= n; ++j)
            for (int32_t i = 1; i < j; ++i) at(c, n, j, i) = at(c, n, i, j);
    } else if (iopt != 1) {
        beam_stop("PRTCBC - IOPT", iopt);
    }
    procbc(a, c, b, m, n, 2);
}

// One row per node, with the direction placed on that node's displacements. For n2 = 9, row 2
// holds c1 in column 4 and c2 in column 5; c3 counts for 3D beams only.
void calcmat1(FView<double> p, int32_t n1, int32_t n2, double c1, double c2, double c3) {
    clear(p, n1, n2);
    const int32_t w = dofs_per_node(n2);
    if (w == 0) return;
    for (int32_t node = 1; node <= n2 / w; ++node) {
        const int32_t d = w * (node - 1);
        at(p, n1, node, d + 1) = c1;
        at(p, n1, node, d + 2) = c2;
        if (w == 6) at(p, n1, node, d + 3) = c3;
    }
}

// Two rows per node: a displacement component, then a rotation. In space k from 1 to 3 picks the
// rotation: for node 2 and k = 2, d = 6 and the 1 goes to row 4, column 11. Plane beams ignore c
// and k.
void calcmat2(FView<double> p, int32_t n1, int32_t n2, double a, double b, double c, int32_t k) {
    clear(p, n1, n2);
    const int32_t w = dofs_per_node(n2);
    if (w == 0) beam_stop("VALEUR DE N2 INCORRECTE DANS CALCMAT2 N2=", n2);
    for (int32_t node = 1; node <= n2 / w; ++node) {
        const int32_t d = w * (node - 1), row = 2 * node - 1;
        if (w == 3) {
            // (-b, a) is (a, b) turned by a quarter turn, so a plane caller passes the axis and
            // gets the transverse component. A space caller passes the wanted direction itself.
            at(p, n1, row, d + 1) = -b;
            at(p, n1, row, d + 2) = a;
            at(p, n1, row + 1, d + 3) = 1.0;
        } else {
            at(p, n1, row, d + 1) = a;
            at(p, n1, row, d + 2) = b;
            at(p, n1, row, d + 3) = c;
            at(p, n1, row + 1, d + 3 + k) = 1.0;
        }
    }
}

// The rotation rows of calcmat2 alone, one per node: with 6 values per node, node 2 and k = 1
// select column 10.
void calcmatr(FView<double> p, int32_t n1, int32_t n2, int32_t k) {
    clear(p, n1, n2);
    const int32_t w = dofs_per_node(n2);
    if (w == 0) beam_stop("CAS NON PREVU DANS CALCMATR N2=", n2);
    for (int32_t node = 1; node <= n2 / w; ++node) at(p, n1, node, w == 3 ? 3 * node : 6 * (node - 1) + 3 + k) = 1.0;
}

// Three rows per node: the displacement along (a, b, c), the one along (d, 0, f), and rotation k.
// The rows reach 9, so n1 must be at least that.
void calcmat3(FView<double> p, int32_t n1, int32_t n2, double a, double b, double c, double d, double /*e*/,
              double f, int32_t k) {
    clear(p, n1, n2);
    if (n2 == 12) stop_at_once({});
    if (n2 != 18) beam_stop("VALEUR DE N2 INCORRECTE DANS CALCMAT3 N2=", n2);
    for (int32_t node = 1; node <= 3; ++node) {
        const int32_t q = 6 * (node - 1), row = 3 * node - 2;
        at(p, n1, row, q + 1) = a;
        at(p, n1, row, q + 2) = b;
        at(p, n1, row, q + 3) = c;
        at(p, n1, row + 1, q + 1) = d;
        at(p, n1, row + 1, q + 3) = f;
        at(p, n1, row + 2, q + 3 + k) = 1.0;
    }
}

// Rows follow the order of the list within each node, so n1 must be the list's size times the node
// count. With two components, node 3 fills rows 5 and 6, and its rotations start at column 6 * 2 +
// 4 = 16.
void select_components(FView<double> p, int32_t n1, int32_t n2, std::initializer_list<NodeComponent> components) {
    clear(p, n1, n2);
    assert_(n2 == 12 || n2 == 18, "select_components: 12 or 18 degrees of freedom");
    const int32_t per_node = static_cast<int32_t>(components.size());
    for (int32_t node = 1; node <= n2 / 6; ++node) {
        int32_t row = per_node * (node - 1);
        for (const NodeComponent &c : components) {
            ++row;
            const int32_t first = 6 * (node - 1) + (c.rotation ? 4 : 1);
            for (int32_t d = 0; d < 3; ++d) at(p, n1, row, first + d) = c.along[std::size_t(d)];
        }
    }
}

void calcvknr(FView<double> p, int32_t n, double x, int32_t iint) {
    clear(p, n, n);
    if (n == 2) {
        // This case fills both triangles, unlike the 3-node ones below.
        put(p, 2, {{1, 1, 1.0}, {1, 2, -1.0}, {2, 1, -1.0}, {2, 2, 1.0}});
    } else if (n == 3 && iint == 1) {
        // Exact integral of the products of the quadratic shape-function derivatives, the middle
        // node being third. Once mirrored, each row sums to 0 (7/3 + 1/3 - 8/3), so an equal shift
        // of the nodes gives no force.
        put(p, 3, {{1, 1, 7.0 / 3.0}, {1, 2, 1.0 / 3.0}, {1, 3, -8.0 / 3.0}, {2, 2, 7.0 / 3.0}, {2, 3, -8.0 / 3.0},
                   {3, 3, 16.0 / 3.0}});
    } else if (n == 3 && iint == 2) {
        // Two linear pieces of half the length, each twice as stiff: they meet at node 3, giving 2
        // + 2 = 4, and the ends are not coupled directly.
        put(p, 3, {{1, 1, 2.0}, {1, 3, -2.0}, {2, 2, 2.0}, {2, 3, -2.0}, {3, 3, 4.0}});
    } else if (n == 3) {
        beam_stop("VALEUR DE IINT NON PREVUE DANS CALCVKNR");
    } else {
        beam_stop("CAS NON PREVU DANS CALCVKNR");
    }
    scale(p, n, n, x);
}

// The indices go in pairs per node, and the entries join an odd index with an even one. Their
// values are those of calcvknr (iint 1 for 3 nodes) with the sign changed: (4, 5) joins nodes 2
// and 3, hence 8/3. n2 selects the table, whose indices stop at 4 or 6.
void calcvkcr(FView<double> v, int32_t n1, int32_t n2, double x) {
    clear(v, n1, n2);
    if (n2 == 6) {
        put(v, n1, {{1, 2, -1.0}, {1, 4, 1.0}, {2, 3, 1.0}, {3, 4, -1.0}});
    } else if (n2 == 9) {
        put(v, n1, {{1, 2, -7.0 / 3.0}, {1, 4, -1.0 / 3.0}, {1, 6, 8.0 / 3.0}, {2, 3, -1.0 / 3.0}, {2, 5, 8.0 / 3.0},
                    {3, 4, -7.0 / 3.0}, {3, 6, 8.0 / 3.0}, {4, 5, 8.0 / 3.0}, {5, 6, -16.0 / 3.0}});
    } else {
        beam_stop("CAS NON PREVU DANS CALCVKCR : N2=", n2);
    }
    scale(v, n1, n2, x);
}

void calcvkc2(FView<double> v, int32_t n1, int32_t n2, double x, double phi, double l) {
    clear(v, n1, n2);
    if (n2 != 9) beam_stop("CAS NON PREVU DANS CALCVKC2 : N2=", n2);
    // Entries join the first value of a node (1, 4, 7) to the second or third of a node. For each
    // of these partners they cancel over the three nodes: for 3, -(57 phi + 3) - (7 phi + 1) + (4
    // + 64 phi) = 0. A change to one coefficient must keep this balance.
    put(v, n1, {{1, 2, -4.0},
                {1, 3, -(57.0 * phi + 3.0) * l},
                {1, 5, 4.0},
                {1, 6, -(7.0 * phi + 1.0) * l},
                {1, 9, 64.0 * phi * l},
                {2, 4, -4.0},
                {2, 7, 8.0},
                {3, 4, -(7.0 * phi + 1.0) * l},
                {3, 7, (4.0 + 64.0 * phi) * l},
                {4, 5, 4.0},
                {4, 6, -(57.0 * phi + 3.0) * l},
                {4, 9, 64.0 * phi * l},
                {5, 7, -8.0},
                {6, 7, (4.0 + 64.0 * phi) * l},
                {7, 9, -128.0 * phi * l}});
    scale(v, n1, n2, x);
}

void calcvktr(FView<double> t, int32_t n, double x, double l, int32_t iint) {
    clear(t, n, n);
    const double l2 = l * l;
    if (n == 4) {
        // A, m, f, o, e of the table: T(1,1) = T(3,3) = A, T(1,3) = -A,
        // T(1,2) = T(1,4) = m, T(2,3) = T(3,4) = f, T(2,2) = T(4,4) = o,
        // T(2,4) = e.
        double a = 0.0, m = 0.0, f = 0.0, o = 0.0, e = 0.0;
        // Cases 1, 2 and 4 are the square of one combination, v1 - v2 + l (r1 + r2) / 2, times 12;
        // case 12 adds l2 (r1 - r2)^2, giving 4 and 2 in place of 3 and 3. Cases 13 and 16 use the
        // mean rotation (l2 / 4 throughout), 14 and 15 integrate a linear rotation exactly (l2 / 3
        // and l2 / 6). The signs of m and f separate 13 and 14 from 16 and 15.
        switch (iint) {
        case 1: case 2: case 4: a = 12.0, m = 6.0 * l, f = -6.0 * l, o = 3.0 * l2, e = 3.0 * l2; break;
        case 12: a = 12.0, m = 6.0 * l, f = -6.0 * l, o = 4.0 * l2, e = 2.0 * l2; break;
        case 13: a = 1.0, m = -l / 2.0, f = l / 2.0, o = l2 / 4.0, e = l2 / 4.0; break;
        case 14: a = 1.0, m = -l / 2.0, f = l / 2.0, o = l2 / 3.0, e = l2 / 6.0; break;
        case 15: a = 1.0, m = l / 2.0, f = -l / 2.0, o = l2 / 3.0, e = l2 / 6.0; break;
        case 16: a = 1.0, m = l / 2.0, f = -l / 2.0, o = l2 / 4.0, e = l2 / 4.0; break;
        // An iint not listed gives a zero matrix without a stop, unlike calcvknr.
        default: return;
        }
        put(t, 4, {{1, 1, a}, {3, 3, a}, {1, 3, -a}, {1, 2, m}, {1, 4, m}, {2, 3, f}, {3, 4, f}, {2, 2, o}, {4, 4, o},
                   {2, 4, e}});
    } else if (n == 6 && (iint == 15 || iint == 16)) {
        // These terms serve both rules: products of derivatives have degree 2 and derivative times
        // shape function degree 3, which two Gauss points integrate exactly. Only the rotation
        // block, of degree 4, depends on the rule.
        put(t, 6, {{1, 1, 7.0 / 3.0}, {3, 3, 7.0 / 3.0}, {1, 3, 1.0 / 3.0}, {1, 5, -8.0 / 3.0}, {3, 5, -8.0 / 3.0},
                   {5, 5, 16.0 / 3.0}, {1, 2, l / 2.0}, {3, 4, -l / 2.0}, {1, 4, -l / 6.0}, {2, 3, l / 6.0},
                   {1, 6, 2.0 * l / 3.0}, {4, 5, 2.0 * l / 3.0}, {2, 5, -2.0 * l / 3.0}, {3, 6, -2.0 * l / 3.0}});
        // The rotation block: exact integration (15) or two Gauss points (16).
        const bool exact = iint == 15;
        // For the middle node, 1 - xi^2 is 2/3 at both Gauss points, so its square gives u = 4/9
        // l2 instead of the exact 8/15 l2.
        const double e = exact ? 2.0 * l2 / 15.0 : l2 / 9.0, c = exact ? -l2 / 30.0 : -l2 / 18.0;
        const double v = exact ? l2 / 15.0 : l2 / 9.0, u = exact ? 8.0 * l2 / 15.0 : 4.0 * l2 / 9.0;
        put(t, 6, {{2, 2, e}, {4, 4, e}, {2, 4, c}, {2, 6, v}, {4, 6, v}, {6, 6, u}});
    } else if (n == 6 && iint == 17) {
        // The displacement entries still cancel along a row, 47/27 - 7/27 - 40/27 = 0, and so do
        // the couplings with rotation 2, 5/18 + 5/54 - 10/27 = 0.
        put(t, 6, {{1, 1, 47.0 / 27.0},       {3, 3, 47.0 / 27.0},       {1, 3, -7.0 / 27.0},
                   {1, 5, -40.0 / 27.0},      {3, 5, -40.0 / 27.0},      {5, 5, 80.0 / 27.0},
                   {1, 2, 5.0 * l / 18.0},    {3, 4, -5.0 * l / 18.0},   {1, 4, -5.0 * l / 54.0},
                   {2, 3, 5.0 * l / 54.0},    {1, 6, 22.0 * l / 27.0},   {3, 6, -22.0 * l / 27.0},
                   {2, 5, -10.0 * l / 27.0},  {4, 5, 10.0 * l / 27.0},   {2, 2, 5.0 * l2 / 81.0},
                   {4, 4, 5.0 * l2 / 81.0},   {2, 6, 5.0 * l2 / 81.0},   {4, 6, 5.0 * l2 / 81.0},
                   {2, 4, -5.0 * l2 / 162.0}, {6, 6, 56.0 * l2 / 81.0}});
    } else {
        return;
    }
    scale(t, n, n, x);
}

void calcvkfr(FView<double> f, int32_t n, double x, double phi, double l, int32_t iint) {
    clear(f, n, n);
    if (iint != 1 && iint != 2 && iint != 4) return;
    const double l2 = l * l, o = (phi * phi + 2.0 * phi + 4.0) * l2;
    // At phi = 0 the rotation entries are 4 l2 and 2 l2, those of case 12 in calcvktr. Their sum
    // stays 6 l2 for any phi, which balances the end force 6 l times l.
    put(f, n, {{1, 1, 12.0}, {3, 3, 12.0}, {1, 3, -12.0}, {1, 2, 6.0 * l}, {1, 4, 6.0 * l}, {2, 3, -6.0 * l},
               {3, 4, -6.0 * l}, {2, 2, o}, {4, 4, o}, {2, 4, (2.0 - 2.0 * phi - phi * phi) * l2}});
    scale(f, n, n, x);
}

FArray<double> exact_three_node_bending(double ei, double gar, double phi, double l) {
    // Each entry a Pa + b Pb, D = (1 + 25 phi)^2 (1 + 4 phi)^2.
    const double l2 = l * l, p2 = phi * phi, p3 = p2 * phi, p4 = p3 * phi;
    const double d = (1.0 + 25.0 * phi) * (1.0 + 25.0 * phi) * (1.0 + 4.0 * phi) * (1.0 + 4.0 * phi);
    // a carries phi^2, so its part vanishes at phi = 0 and leaves b alone. l must not be 0.
    const double a = gar * p2 / (96.0 * d * l), b = ei / (7.0 * d * l * l2);
    auto v = [&](double pa, double pb) { return a * pa + b * pb; };
    const double k11 = v(2240000 * p2 + 582400 * phi + 62048, 234560 * p2 + 23200 * phi + 1018.4);
    const double k12 = v(l * (492800 * p2 + 112000 * phi + 11312),
                         0.5 * l * (15360 * p3 + 124096 * p2 + 12128 * phi + 455.2));
    // k11 + k13 + k15 = 0 power by power: the constants give 62048 - 57952 - 4096 in the first
    // part and 1018.4 - 301.6 - 716.8 in the second. Coefficients cannot be edited singly without
    // losing this.
    const double k13 = v(320000 * p2 - 377600 * phi - 57952, 213440 * p2 + 12640 * phi - 301.6);
    const double k14 = v(l * (-147200 * p2 + 60800 * phi + 10288),
                         0.5 * l * (15360 * p3 - 99904 * p2 - 5792 * phi + 96.8));
    const double k15 = v(-2560000 * p2 - 204800 * phi - 4096, -448000 * p2 - 35840 * phi - 716.8);
    const double k16 = v(l * (614400 * p2 + 307200 * phi + 38400),
                         0.5 * l * (-30720 * p3 - 3072 * p2 + 4224 * phi + 768));
    const double k22 = v(l2 * (111104 * p2 + 21952 * phi + 2072),
                         0.25 * l2 * (628160 * p4 + 375392 * p3 + 128732 * p2 + 9720 * phi + 265.6));
    const double k24 = v(l2 * (-48896 * p2 + 9152 * phi + 1816),
                         0.25 * l2 * (68160 * p4 + 50592 * p3 - 41564 * p2 - 2488 * phi + 30.4));
    const double k25 = v(l * (-640000 * p2 - 51200 * phi - 1024), 0.5 * l * (-224000 * p2 - 17920 * phi - 358.4));
    const double k26 = v(l2 * (110592 * p2 + 55296 * phi + 6912),
                         0.25 * l2 * (-696320 * p4 - 395264 * p3 - 62976 * p2 - 896 * phi + 256));
    const double k55 = v(5120000 * p2 + 409600 * phi + 8192, 896000 * p2 + 71680 * phi + 1433.6);
    const double k66 = v(l2 * (393216 * p2 + 196608 * phi + 24576),
                         0.25 * l2 * (1392640 * p4 + 729088 * p3 + 119808 * p2 + 10240 * phi + 1024));
    FArray<double> t(36);
    t.fill(0.0);
    // Node 2 mirrors node 1, so couplings of a displacement with a rotation change sign from one
    // end to the other (k12 and -k12), and the middle node's own coupling (5, 6) is 0.
    put(t.view(), 6,
        {{1, 1, k11}, {3, 3, k11}, {1, 2, k12}, {3, 4, -k12}, {1, 3, k13}, {1, 4, k14}, {2, 3, -k14},
         {1, 5, k15}, {3, 5, k15}, {1, 6, k16}, {3, 6, -k16}, {2, 2, k22}, {4, 4, k22}, {2, 4, k24},
         {2, 5, k25}, {4, 5, -k25}, {2, 6, k26}, {4, 6, k26}, {5, 5, k55}, {6, 6, k66}});
    return t;
}

// Sums two linear pieces of length l / 2 that share the middle node. Each gives l2 / 6 to its two
// rotations, so the middle one gets l2 / 3. At (5, 6) the pieces give -l / 2 and l / 2, which
// cancel, so no entry is listed.
FArray<double> two_piece_shear(double x, double l) {
    const double l2 = l * l;
    FArray<double> t(36);
    t.fill(0.0);
    put(t.view(), 6,
        {{1, 1, 2.0}, {3, 3, 2.0}, {1, 5, -2.0}, {3, 5, -2.0}, {5, 5, 4.0}, {1, 2, l / 2.0}, {1, 6, l / 2.0},
         {4, 5, l / 2.0}, {2, 5, -l / 2.0}, {3, 4, -l / 2.0}, {3, 6, -l / 2.0}, {2, 2, l2 / 6.0}, {4, 4, l2 / 6.0},
         {2, 6, l2 / 12.0}, {4, 6, l2 / 12.0}, {6, 6, l2 / 3.0}});
    scale(t.view(), 6, 6, x);
    return t;
}

// The curvature of a cubic is linear, so the third moment, at the middle, is the mean of the end
// moments. A rigid rotation, r1 = r2 = r with v2 - v1 = r l, gives 0 everywhere. l must not be 0.
CubicBendingForces cubic_bending_forces(double ei, double l, double v1, double r1, double v2, double r2) {
    const double l2 = l * l, d = v2 - v1;
    return {ei / (l * l2) * (12.0 * d - 6.0 * l * (r1 + r2)),
            {2.0 * ei / l2 * (3.0 * d - (2.0 * r1 + r2) * l), 2.0 * ei / l2 * ((r1 + 2.0 * r2) * l - 3.0 * d),
             ei * (r2 - r1) / l}};
}

// Copies nodes a and b of a 3-node beam as nodes 1 and 2 of a 2-node one: a = 1, b = 3 in space
// takes coordinates 1 to 3 and 7 to 9.
BeamHalf::BeamHalf(FView<double> vcore3, FView<double> u3, int32_t a, int32_t b, int32_t ndim, int32_t w)
    : vcore(2 * ndim), u(2 * w) {
    for (int32_t k = 1; k <= ndim; ++k) {
        vcore(k) = vcore3(int64_t{a - 1} * ndim + k);
        vcore(ndim + k) = vcore3(int64_t{b - 1} * ndim + k);
    }
    // Filled before the test because an empty u3 is accepted and must leave zero values.
    u.fill(0.0);
    if (u3.size() == 0) return;
    for (int32_t k = 1; k <= w; ++k) {
        u(k) = u3(int64_t{a - 1} * w + k);
        u(w + k) = u3(int64_t{b - 1} * w + k);
    }
}

// Adds to k, so the caller clears it before the first half and the middle node collects both. With
// w = 3, from = 1 and to = 3, index 4 of the half goes to 7. When from is greater than to, the
// upper coupling block lands in the lower triangle of k, so the half must then be full if k is to
// be.
void add_half(FView<double> k, FView<double> half, int32_t from, int32_t to, int32_t w) {
    const int32_t first = w * (from - 1), second = w * (to - 1), n = 3 * w;
    auto place = [&](int32_t i) { return i <= w ? first + i : second + i - w; };
    for (int32_t j = 1; j <= 2 * w; ++j)
        for (int32_t i = 1; i <= 2 * w; ++i)
            k(place(i) + int64_t{n} * (place(j) - 1)) += half(i + int64_t{2 * w} * (j - 1));
}

} // namespace voran
