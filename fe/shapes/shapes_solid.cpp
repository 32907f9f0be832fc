// Solid shape functions (inter2) and the reference positions of their nodes
// (coloc2).
//
// Hexahedra: trilinear corner functions Ci = (1 + xi xi_i)(1 + eta eta_i)(1 + zeta zeta_i)/8;
// the function of an edge node j is (1 - t^2) along its edge direction t
// times (1 + s s_j) in the two others, over 4; a serendipity corner is Ci
// minus half of the functions of its present adjacent edges (H20, H16, HT).
// H27 is the tensor product of the quadratic Lagrange factors.
// Prisms: triangle functions in (xi, eta), lambda = 1 - xi - eta, times
// factors in zeta.  Tetrahedra: mu = 1 - xi - eta - zeta.
#include "fe/shapes/shapes.hpp"

#include "fe/shapes/shape_algebra.hpp"
#include "kernel/messages.hpp"

#include <array>

namespace voran {

using namespace shape_algebra;
using D3 = Dual<3>;

namespace {

// Node positions of the 20-node hexahedron (corners then edge nodes 9..20).
constexpr double kH20[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1},
                                {1, 1, 1},    {-1, 1, 1},  {0, -1, -1}, {1, 0, -1}, {0, 1, -1},  {-1, 0, -1},
                                {-1, -1, 0},  {1, -1, 0},  {1, 1, 0},   {-1, 1, 0}, {0, -1, 1},  {1, 0, 1},
                                {0, 1, 1},    {-1, 0, 1}};
// Corners joined by the edge of node j = 9..20.
constexpr int kEdgeCorner[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                    {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
// The first 12 rows agree with kH20, but then come the bottom face centre, the middle layer walked
// around its contour with the body centre last, and the top layer. The vertical edges are thus
// nodes 14, 16, 18 and 20, so kH20 cannot replace this table.
constexpr double kH27[27][3] = {
    {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1},  {-1, 1, 1}, {0, -1, -1},
    {1, 0, -1},   {0, 1, -1},  {-1, 0, -1}, {0, 0, -1},  {-1, -1, 0}, {0, -1, 0}, {1, -1, 0}, {1, 0, 0},  {1, 1, 0},
    {0, 1, 0},    {-1, 1, 0},  {-1, 0, 0}, {0, 0, 0},   {0, -1, 1},  {1, 0, 1},  {0, 1, 1},  {-1, 0, 1}, {0, 0, 1}};
// H16: corners, then the edge nodes of the bottom and top faces.
constexpr int kH16Edges[8] = {9, 10, 11, 12, 17, 18, 19, 20};

// In-plane triangle nodes of the prisms, in the plane triangle order.
constexpr double kTri[6][2] = {{1, 0}, {0, 1}, {0, 0}, {0.5, 0.5}, {0, 0.5}, {0.5, 0}};
// Prism nodes: in-plane triangle node (1..6) and zeta level.
constexpr int kP12[12][2] = {{1, -1}, {2, -1}, {3, -1}, {1, 1}, {2, 1}, {3, 1},
                             {4, -1}, {5, -1}, {6, -1}, {4, 1}, {5, 1}, {6, 1}};
// Level 0 occurs with triangle vertices alone, as nodes 10 to 12: the vertical edges have middle
// nodes and the quadrilateral faces have no centre.
constexpr int kP15[15][2] = {{1, -1}, {2, -1}, {3, -1}, {1, 1}, {2, 1}, {3, 1}, {4, -1}, {5, -1},
                             {6, -1}, {1, 0},  {2, 0},  {3, 0}, {4, 1}, {5, 1}, {6, 1}};
// The middle layer, nodes 10 to 15, alternates vertices and mid-sides, unlike the bottom and top
// layers.
constexpr int kP18[18][2] = {{1, -1}, {2, -1}, {3, -1}, {1, 1}, {2, 1}, {3, 1}, {4, -1}, {5, -1}, {6, -1},
                             {1, 0},  {4, 0},  {2, 0},  {5, 0}, {3, 0}, {6, 0}, {4, 1},  {5, 1},  {6, 1}};
// The first four rows are the vertices and also serve T4. The origin is node 1 here, whereas it is
// node 3 in the triangle tables.
constexpr double kT10[10][3] = {{0, 0, 0},     {1, 0, 0},   {0, 1, 0},     {0, 0, 1},   {0.5, 0, 0},
                                {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5},   {0.5, 0, 0.5}, {0, 0.5, 0.5}};

// The three reference coordinates as dual numbers, each seeded in its own direction by inter2, so
// that whatever is computed from them carries the three derivatives.
struct Coords {
    D3 x, y, z;
};

// p is a corner with coordinates of -1 or +1. At that corner the factors are 2 * 2 * 2 and the
// result is 1; at any other corner at least one factor is zero.
D3 corner_function(const Coords &c, const double *p) {
    return 0.125 * (1.0 + p[0] * c.x) * (1.0 + p[1] * c.y) * (1.0 + p[2] * c.z);
}

// The zero coordinate of p marks the direction of the edge, so p must have exactly one. For node 9
// at (0, -1, -1) the factors at the node are 1, 2 and 2, and 0.25 * 4 = 1. The exact test against
// 0.0 works because the tables hold exact values.
D3 edge_function(const Coords &c, const double *p) {
    const D3 *t[3] = {&c.x, &c.y, &c.z};
    D3 f = constant<3>(0.25);
    for (int k = 0; k < 3; ++k) f = f * (p[k] == 0.0 ? 1.0 - (*t[k]) * (*t[k]) : 1.0 + p[k] * (*t[k]));
    return f;
}

// Triangle functions T3 (nodes 1-3) and T6 (nodes 1-6) of (xi, eta).
D3 triangle_function(const D3 &x, const D3 &y, int node, bool quadratic) {
    // node counts from 1. The last alternative takes whatever is left, so a number beyond 3, or
    // beyond 6 when quadratic, would return the function of the last node.
    const D3 l = 1.0 - x - y;
    if (!quadratic) return node == 1 ? x : node == 2 ? y : l;
    switch (node) {
    case 1: return x * (2.0 * x - 1.0);
    case 2: return y * (2.0 * y - 1.0);
    case 3: return l * (2.0 * l - 1.0);
    case 4: return 4.0 * x * y;
    case 5: return 4.0 * y * l;
    default: return 4.0 * x * l;
    }
}

} // namespace

// The code is matched from character 3 of the type, and kn is read for HT alone. Hexahedra are
// corrected from the trilinear functions, while H27 and P18 are plain products. The slots must
// follow the node order of coloc2.
void inter2(double xi, double eta, double zeta, FView<int32_t> kn, FView<double> vn, FView<double> vdn,
            std::string_view type) {
    const Coords c{variable<3>(xi, 0), variable<3>(eta, 1), variable<3>(zeta, 2)};
    // H27 has to be excluded because the prefix "H" matches it too, and it is not built by
    // subtracting edge functions.
    if (chars_are(type, 3, "H") && !chars_are(type, 3, "H27")) {
        std::array<D3, 8> corner;
        for (int i = 0; i < 8; ++i) {
            corner[i] = corner_function(c, kH20[i]);
            // These values are final for H8. The other hexahedra of this branch store the
            // corrected corners over them at the end.
            store(vn, vdn, i + 1, corner[i]);
        }
        if (chars_are(type, 3, "H8")) return;
        std::array<D3, 12> edge;
        // edge[j] belongs to node j + 9, which is row j + 8 of kH20.
        for (int j = 0; j < 12; ++j) edge[j] = edge_function(c, kH20[j + 8]);
        // present(j) tells whether edge node j + 9 belongs to the element.
        std::array<bool, 12> present{};
        bool matched = true;
        if (chars_are(type, 3, "H16")) {
            for (int k = 0; k < 8; ++k) {
                // The table gives node numbers of the 20-node element, while the slots are
                // consecutive. For k = 4 the edge is node 17, index 8, and it is stored in slot
                // 13. The vertical edges stay absent and hence linear.
                const int j = kH16Edges[k] - 9;
                present[j] = true;
                store(vn, vdn, k + 9, edge[j]);
            }
        } else if (chars_are(type, 3, "H20")) {
            for (int j = 0; j < 12; ++j) {
                present[j] = true;
                store(vn, vdn, j + 9, edge[j]);
            }
        } else if (chars_are(type, 3, "HT")) {
            // Present edge nodes are packed from slot 9: if kn(17) alone is nonzero, that function
            // goes to slot 9. coloc2 packs the positions the same way.
            int k = 9;
            for (int j = 0; j < 12; ++j) {
                if (kn(j + 9) == 0) continue;
                present[j] = true;
                store(vn, vdn, k++, edge[j]);
            }
        } else {
            // An unknown H code matches none of the branches below either, and so reaches the
            // errtyp call.
            matched = false;
        }
        if (matched) {
            // Half of each present edge function is taken from the corners at both its ends, so
            // that they vanish at its node. At (0, -1, -1) corner 1 is 0.125 * 1 * 2 * 2 = 0.5,
            // and 0.5 - 0.5 * 1 = 0.
            for (int j = 0; j < 12; ++j) {
                if (!present[j]) continue;
                for (int e = 0; e < 2; ++e) {
                    const int i = kEdgeCorner[j][e] - 1;
                    corner[i] = corner[i] - 0.5 * edge[j];
                }
            }
            for (int i = 0; i < 8; ++i) store(vn, vdn, i + 1, corner[i]);
            return;
        }
    }
    if (chars_are(type, 3, "H27")) {
        std::array<D3, 3> lx, ly, lz;
        // The three quadratic factors per direction are computed once and shared by the 27
        // products. Level -1, 0 or 1 is kept at index 0, 1 or 2.
        for (int level = -1; level <= 1; ++level) {
            lx[level + 1] = lagrange2(c.x, level);
            ly[level + 1] = lagrange2(c.y, level);
            lz[level + 1] = lagrange2(c.z, level);
        }
        for (int i = 0; i < 27; ++i) {
            // The table entries are exactly -1, 0 or 1, so the cast loses nothing and the result
            // can index the factors.
            const int a = static_cast<int>(kH27[i][0]) + 1, b = static_cast<int>(kH27[i][1]) + 1,
                      g = static_cast<int>(kH27[i][2]) + 1;
            store(vn, vdn, i + 1, lx[a] * ly[b] * lz[g]);
        }
        return;
    }
    if (chars_are(type, 3, "P")) {
        const D3 below = 0.5 * (1.0 - c.z), above = 0.5 * (1.0 + c.z);
        // Nodes 1 to 3 are the bottom triangle and 4 to 6 the top one, with i % 3 + 1 as the
        // triangle node in both. The larger prisms overwrite these six slots.
        for (int i = 0; i < 6; ++i)
            store(vn, vdn, i + 1, triangle_function(c.x, c.y, i % 3 + 1, false) * (i < 3 ? below : above));
        if (chars_are(type, 3, "P6")) return;
        if (chars_are(type, 3, "P12")) {
            // Quadratic in the plane but linear in zeta. kP12 has no level 0, so the sign of the
            // level is enough to choose the factor.
            for (int i = 0; i < 12; ++i)
                store(vn, vdn, i + 1, triangle_function(c.x, c.y, kP12[i][0], true) * (kP12[i][1] < 0 ? below : above));
            return;
        }
        if (chars_are(type, 3, "P15")) {
            const D3 l = 1.0 - c.x - c.y;
            const D3 bubble = 1.0 - c.z * c.z;
            const D3 s[3] = {c.x, c.y, l};
            for (int i = 0; i < 15; ++i) {
                const int t = kP15[i][0], level = kP15[i][1];
                // Unlike below and above, this factor is not halved: it is 2 on its own level, and
                // the missing 0.5 appears in the formulas that use it.
                const D3 side = level < 0 ? 1.0 - c.z : 1.0 + c.z;
                D3 f;
                if (level == 0) {
                    // The middle node of a vertical edge takes the linear triangle function of its
                    // vertex, so it vanishes on the other two vertical edges.
                    f = s[t - 1] * bubble;
                } else if (t <= 3) {
                    const D3 &st = s[t - 1];
                    // The second term makes the vertex function vanish at the middle of its
                    // vertical edge: with st = 1 and zeta = 0 it is 0.5 - 0.5 = 0. On its own
                    // level the bubble is zero and the first term gives 0.5 * 1 * 2 = 1.
                    f = 0.5 * st * (2.0 * st - 1.0) * side - 0.5 * st * bubble;
                } else {
                    // 2 xi eta, 2 eta lambda, 2 xi lambda times (1 -/+ zeta)
                    f = 0.5 * triangle_function(c.x, c.y, t, true) * side;
                }
                store(vn, vdn, i + 1, f);
            }
            return;
        }
        if (chars_are(type, 3, "P18")) {
            // A full product of the six quadratic triangle functions and the three quadratic
            // factors in zeta, so no correction terms are needed.
            for (int i = 0; i < 18; ++i)
                store(vn, vdn, i + 1, triangle_function(c.x, c.y, kP18[i][0], true) * lagrange2(c.z, kP18[i][1]));
            return;
        }
    }
    if (chars_are(type, 3, "T4")) {
        // Node 1 is the origin, where the other three functions vanish, so it gets the dependent
        // coordinate.
        store(vn, vdn, 1, 1.0 - c.x - c.y - c.z);
        store(vn, vdn, 2, c.x);
        store(vn, vdn, 3, c.y);
        store(vn, vdn, 4, c.z);
        return;
    }
    // In this function T10 is the quadratic tetrahedron; the same code in inter1 is the cubic
    // triangle. The function called decides which one is meant.
    if (chars_are(type, 3, "T10")) {
        const D3 m = 1.0 - c.x - c.y - c.z;
        store(vn, vdn, 1, m * (2.0 * m - 1.0));
        store(vn, vdn, 2, c.x * (2.0 * c.x - 1.0));
        store(vn, vdn, 3, c.y * (2.0 * c.y - 1.0));
        store(vn, vdn, 4, c.z * (2.0 * c.z - 1.0));
        // Each mid-edge function is 4 times the product of the coordinates of its two ends. Node 5
        // at (0.5, 0, 0) has x = m = 0.5 and gives 1.
        store(vn, vdn, 5, 4.0 * c.x * m);
        store(vn, vdn, 6, 4.0 * c.x * c.y);
        store(vn, vdn, 7, 4.0 * c.y * m);
        store(vn, vdn, 8, 4.0 * c.z * m);
        store(vn, vdn, 9, 4.0 * c.x * c.z);
        store(vn, vdn, 10, 4.0 * c.y * c.z);
        return;
    }
    // Reached by types that no branch accepted. For an unknown H or P code the first eight or six
    // slots have already been written.
    errtyp("INTER2", type, 1, 1);
}

namespace {

// Positions are packed in threes with i counted from 1: node 2 fills slots 4 to 6.
void put3(FView<double> &vcoor, int i, double xi, double eta, double zeta) {
    vcoor(3 * i - 2) = xi;
    vcoor(3 * i - 1) = eta;
    vcoor(3 * i) = zeta;
}

// Copies the first n rows, which lets shapes share a table when the smaller one has the leading
// nodes of the larger. n must not exceed the number of rows of p.
void put_table(FView<double> &vcoor, const double (*p)[3], int n) {
    for (int i = 0; i < n; ++i) {
        const double *q = p[i];
        put3(vcoor, i + 1, q[0], q[1], q[2]);
    }
}

// The node count is deduced from the table size. The first column picks the in-plane position,
// counted from 1, and the second is used directly as zeta.
template <std::size_t N> void put_prism(FView<double> &vcoor, const int (&p)[N][2]) {
    for (std::size_t i = 1; i <= N; ++i)
        put3(vcoor, static_cast<int>(i), kTri[p[i - 1][0] - 1][0], kTri[p[i - 1][0] - 1][1], p[i - 1][1]);
}

} // namespace

// An unmatched type leaves vcoor unchanged and gives no message, where inter2 would call errtyp.
// The I-codes have positions here but no branch in inter2.
void coloc2(FView<int32_t> kn, FView<double> vcoor, std::string_view type) {
    if (chars_are(type, 3, "H8")) return put_table(vcoor, kH20, 8);
    if (chars_are(type, 3, "H16")) {
        put_table(vcoor, kH20, 8);
        for (int k = 0; k < 8; ++k) {
            // Using kH16Edges here as well keeps slots 9 to 16 in step with the functions stored
            // by inter2.
            const double *p = kH20[kH16Edges[k] - 1];
            put3(vcoor, k + 9, p[0], p[1], p[2]);
        }
        return;
    }
    if (chars_are(type, 3, "H20")) return put_table(vcoor, kH20, 20);
    if (chars_are(type, 3, "H27")) return put_table(vcoor, kH27, 27);
    if (chars_are(type, 3, "HT")) {
        put_table(vcoor, kH20, 8);
        int k = 9;
        // Absent nodes take no slot, so the positions after the corners follow the same packing as
        // the functions in inter2.
        for (int j = 9; j <= 20; ++j)
            if (kn(j) != 0) {
                const double *p = kH20[j - 1];
                put3(vcoor, k++, p[0], p[1], p[2]);
            }
        return;
    }
    if (chars_are(type, 3, "P6")) {
        constexpr int p6[6][2] = {{1, -1}, {2, -1}, {3, -1}, {1, 1}, {2, 1}, {3, 1}};
        return put_prism(vcoor, p6);
    }
    if (chars_are(type, 3, "P12")) return put_prism(vcoor, kP12);
    if (chars_are(type, 3, "P15")) return put_prism(vcoor, kP15);
    if (chars_are(type, 3, "P18")) return put_prism(vcoor, kP18);
    if (chars_are(type, 3, "T4")) return put_table(vcoor, kT10, 4);
    if (chars_are(type, 3, "T10")) return put_table(vcoor, kT10, 10);
    if (chars_are(type, 3, "IH16")) {
        // corners at zeta = -1 and 0, then the mid-sides at zeta = -1 and 0
        for (int i = 0; i < 4; ++i) {
            // Rows i and i + 8 are a bottom corner and a bottom mid-side. Their xi and eta are
            // reused on both levels and zeta is set explicitly, so the nodes span the lower half
            // of the cube. One pass with i = 0 fills slots 1, 5, 9 and 13.
            const double *p = kH20[i];
            const double *m = kH20[i + 8];
            put3(vcoor, i + 1, p[0], p[1], -1.0);
            put3(vcoor, i + 5, p[0], p[1], 0.0);
            put3(vcoor, i + 9, m[0], m[1], -1.0);
            put3(vcoor, i + 13, m[0], m[1], 0.0);
        }
        return;
    }
    if (chars_are(type, 3, "IP12")) {
        // Rows i and i + 3 of kTri are a vertex and a mid-side. Slots 1 to 6 get the vertices at
        // zeta = -1 and 0, and slots 7 to 12 the mid-sides at the same two levels.
        for (int i = 0; i < 3; ++i) {
            put3(vcoor, i + 1, kTri[i][0], kTri[i][1], -1.0);
            put3(vcoor, i + 4, kTri[i][0], kTri[i][1], 0.0);
            put3(vcoor, i + 7, kTri[i + 3][0], kTri[i + 3][1], -1.0);
            put3(vcoor, i + 10, kTri[i + 3][0], kTri[i + 3][1], 0.0);
        }
        return;
    }
}

} // namespace voran
