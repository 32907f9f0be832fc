// Plane and line shape functions (inter1) and the reference positions of
// their nodes (coloc1).
//
// Quadrilaterals are built from the bilinear corner functions
//   C1 = (1-xi)(1-eta)/4, C2 = (1+xi)(1-eta)/4, C3 = (1+xi)(1+eta)/4, C4 = (1-xi)(1+eta)/4,
// the mid-side functions of the edges 1-2, 2-3, 3-4, 4-1
//   M5 = (1-xi^2)(1-eta)/2, M6 = (1+xi)(1-eta^2)/2, M7 = (1-xi^2)(1+eta)/2, M8 = (1-xi)(1-eta^2)/2
// and the bubble B = (1-xi^2)(1-eta^2): a corner function is Ci minus half
// of the mid-side functions of its present adjacent edges, which is what
// lets QT drop any subset of its mid-side nodes.
// Triangles use the area coordinates xi, eta and lambda = 1 - xi - eta.
#include "fe/shapes/shapes.hpp"

#include "fe/shapes/shape_algebra.hpp"
#include "kernel/messages.hpp"

#include <array>

namespace voran {

using namespace shape_algebra;
using D2 = Dual<2>;

namespace {

// Corners of the edges of mid-side nodes 5..8.
constexpr int kEdgeCorner[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};

// Each entry is a dual number carrying a value with its xi and eta derivatives, so any combination
// of parts has its derivatives combined with it. Indices are zero-based: m[0] is M5, the function
// of the edge 1-2.
struct QuadParts {
    std::array<D2, 4> c; // C1..C4
    std::array<D2, 4> m; // M5..M8
    D2 b;
};

// xi is seeded as direction 0 and eta as direction 1; the products below then yield both
// derivatives without separate formulas. A change to a formula here changes values and derivatives
// together.
QuadParts quad_parts(double xi, double eta) {
    const D2 x = variable<2>(xi, 0), y = variable<2>(eta, 1);
    QuadParts q;
    q.c[0] = 0.25 * (1.0 - x) * (1.0 - y);
    q.c[1] = 0.25 * (1.0 + x) * (1.0 - y);
    q.c[2] = 0.25 * (1.0 + x) * (1.0 + y);
    q.c[3] = 0.25 * (1.0 - x) * (1.0 + y);
    q.m[0] = 0.5 * (1.0 - x * x) * (1.0 - y);
    q.m[1] = 0.5 * (1.0 + x) * (1.0 - y * y);
    q.m[2] = 0.5 * (1.0 - x * x) * (1.0 + y);
    q.m[3] = 0.5 * (1.0 - x) * (1.0 - y * y);
    q.b = (1.0 - x * x) * (1.0 - y * y);
    return q;
}

// The eight-node serendipity corner functions.
std::array<D2, 4> q8_corners(const QuadParts &q) {
    // Each corner loses half of its two adjacent mid-side functions so that it vanishes at those
    // nodes. At (0, -1), C1 is 0.5 and M5 is 1, giving 0.5 - 0.5 * 1 = 0.
    std::array<D2, 4> n = q.c;
    for (int j = 0; j < 4; ++j)
        for (int e = 0; e < 2; ++e) {
            // kEdgeCorner holds node numbers starting at 1, while the arrays start at 0.
            const int corner = kEdgeCorner[j][e] - 1;
            n[corner] = n[corner] - 0.5 * q.m[j];
        }
    return n;
}

} // namespace

// The shape code is matched from character 3 of the type, after a two-character prefix, except for
// the line shapes, which are matched by their whole name. kn is read for QT alone. Each branch
// must number its nodes as coloc1 does, since function i has to be 1 at position i and 0 at the
// other nodes.
void inter1(double xi, double eta, FView<int32_t> kn, FView<double> vn, FView<double> vdn, std::string_view type) {
    if (chars_are(type, 3, "Q")) {
        const QuadParts q = quad_parts(xi, eta);
        // The bilinear functions are the final answer for Q4. The other quadrilateral branches
        // overwrite these four slots, so this store has to come before them.
        for (int i = 0; i < 4; ++i) store(vn, vdn, i + 1, q.c[i]);
        if (chars_are(type, 3, "Q4")) return;
        // QF numbers its nodes around the contour: corner 1, mid-side of 1-2, corner 2, corner 3,
        // mid-side of 3-4, corner 4. Slots 2 and 5 are therefore mid-side nodes. The edges 2-3 and
        // 4-1 stay linear, so each corner is corrected by one mid-side function.
        if (chars_are(type, 3, "QF")) {
            store(vn, vdn, 1, q.c[0] - 0.5 * q.m[0]);
            store(vn, vdn, 2, q.m[0]);
            store(vn, vdn, 3, q.c[1] - 0.5 * q.m[0]);
            store(vn, vdn, 4, q.c[2] - 0.5 * q.m[2]);
            store(vn, vdn, 5, q.m[2]);
            store(vn, vdn, 6, q.c[3] - 0.5 * q.m[2]);
            return;
        }
        if (chars_are(type, 3, "Q8") || chars_are(type, 3, "Q9")) {
            std::array<D2, 4> n = q8_corners(q);
            std::array<D2, 4> m = q.m;
            // The bubble is 1 at the centre, where the other eight functions must vanish. At (0,
            // 0) a serendipity corner is 0.25 - 0.5 = -0.25, cancelled by +0.25 B, and a mid-side
            // function is 0.5, cancelled by -0.5 B.
            if (chars_are(type, 3, "Q9")) {
                for (int i = 0; i < 4; ++i) {
                    n[i] = n[i] + 0.25 * q.b;
                    m[i] = m[i] - 0.5 * q.b;
                }
                store(vn, vdn, 9, q.b);
            }
            for (int i = 0; i < 4; ++i) {
                store(vn, vdn, i + 1, n[i]);
                store(vn, vdn, i + 5, m[i]);
            }
            return;
        }
        if (chars_are(type, 3, "QT")) {
            std::array<D2, 4> n = q.c;
            // Present mid-side nodes are packed without gaps from slot 5. If kn(6) and kn(8) alone
            // are nonzero, M6 goes to slot 5 and M8 to slot 6, and slots 7 and 8 are not written.
            int k = 5;
            for (int j = 0; j < 4; ++j) {
                if (kn(j + 5) == 0) continue;
                store(vn, vdn, k++, q.m[j]);
                for (int e = 0; e < 2; ++e) {
                    const int corner = kEdgeCorner[j][e] - 1;
                    n[corner] = n[corner] - 0.5 * q.m[j];
                }
            }
            // Corners are stored after the loop because each may still be reduced by a later edge:
            // corner 1 takes part in the first and the last one. With no mid-side node they remain
            // the bilinear functions.
            for (int i = 0; i < 4; ++i) store(vn, vdn, i + 1, n[i]);
            return;
        }
        // The functions are those of QF, but numbered with the four corners first and the
        // mid-sides of 1-2 and 3-4 last.
        if (chars_are(type, 3, "Q6")) {
            store(vn, vdn, 1, q.c[0] - 0.5 * q.m[0]);
            store(vn, vdn, 2, q.c[1] - 0.5 * q.m[0]);
            store(vn, vdn, 3, q.c[2] - 0.5 * q.m[2]);
            store(vn, vdn, 4, q.c[3] - 0.5 * q.m[2]);
            store(vn, vdn, 5, q.m[0]);
            store(vn, vdn, 6, q.m[2]);
            return;
        }
    }
    // Line shapes: values only, the derivative array is left as it was.
    if (chars_are(type, 1, "KLB2")) {
        // Node 1 is at xi = +1 and node 2 at xi = -1.
        vn(1) = 0.5 * (1.0 + xi);
        vn(2) = 0.5 * (1.0 - xi);
        return;
    }
    if (name_is(type, "KLB3")) {
        // Node 1 is at xi = -1, node 2 at xi = +1 and node 3 at the middle.
        vn(1) = 0.5 * xi * (xi - 1.0);
        vn(2) = 0.5 * xi * (xi + 1.0);
        vn(3) = 1.0 - xi * xi;
        return;
    }
    // lambda is built from the seeded variables, so it carries the derivatives -1 and -1. The
    // triangle derivatives stored below are thus taken with lambda already eliminated.
    const D2 x = variable<2>(xi, 0), y = variable<2>(eta, 1);
    const D2 l = 1.0 - x - y;
    if (chars_are(type, 3, "T3")) {
        store(vn, vdn, 1, x);
        store(vn, vdn, 2, y);
        store(vn, vdn, 3, l);
        return;
    }
    if (chars_are(type, 3, "T6")) {
        store(vn, vdn, 1, x * (2.0 * x - 1.0));
        store(vn, vdn, 2, y * (2.0 * y - 1.0));
        store(vn, vdn, 3, l * (2.0 * l - 1.0));
        store(vn, vdn, 4, 4.0 * x * y);
        store(vn, vdn, 5, 4.0 * y * l);
        store(vn, vdn, 6, 4.0 * x * l);
        return;
    }
    if (chars_are(type, 3, "T10")) {
        // The cubic vertex function vanishes at s = 0, 1/3 and 2/3 and gives 0.5 * 1 * 2 * 1 = 1
        // at s = 1.
        const auto corner = [](const D2 &s) { return 0.5 * s * (3.0 * s - 1.0) * (3.0 * s - 2.0); };
        store(vn, vdn, 1, corner(x));
        store(vn, vdn, 2, corner(y));
        store(vn, vdn, 3, corner(l));
        // The last factor names the vertex nearer to the node. Nodes 4, 5, 6 are the first
        // third-points met on the way 1-2-3-1, and 7, 8, 9 the second ones. Node 4 at (2/3, 1/3)
        // gives 4.5 * 2/9 * 1 = 1.
        store(vn, vdn, 4, 4.5 * x * y * (3.0 * x - 1.0));
        store(vn, vdn, 5, 4.5 * y * l * (3.0 * y - 1.0));
        store(vn, vdn, 6, 4.5 * x * l * (3.0 * l - 1.0));
        store(vn, vdn, 7, 4.5 * x * y * (3.0 * y - 1.0));
        store(vn, vdn, 8, 4.5 * y * l * (3.0 * l - 1.0));
        store(vn, vdn, 9, 4.5 * x * l * (3.0 * x - 1.0));
        store(vn, vdn, 10, 27.0 * x * y * l);
        return;
    }
    if (chars_are(type, 3, "T15")) {
        const auto corner = [](const D2 &s) {
            return (1.0 / 6.0) * s * (4.0 * s - 1.0) * (4.0 * s - 2.0) * (4.0 * s - 3.0);
        };
        const auto mid = [](const D2 &s, const D2 &t) { return 4.0 * s * t * (4.0 * s - 1.0) * (4.0 * t - 1.0); };
        // near is whichever of s and t is 3/4 at the node; its two factors vanish at 1/4 and 1/2,
        // the other nodes of the edge. At s = near = 0.75, t = 0.25 the result is 8/3 * 0.1875 * 2
        // * 1 = 1.
        const auto quarter = [](const D2 &s, const D2 &t, const D2 &near) {
            return (8.0 / 3.0) * s * t * (4.0 * near - 1.0) * (4.0 * near - 2.0);
        };
        // Each interior node has one coordinate at 1/2 and two at 1/4. The product is then 32/32 =
        // 1, and the extra factor 4s - 1 is 1 for the coordinate at 1/2 and 0 at the other two
        // interior nodes.
        const D2 xyl = 32.0 * x * y * l;
        store(vn, vdn, 1, corner(x));
        store(vn, vdn, 2, corner(y));
        store(vn, vdn, 3, corner(l));
        store(vn, vdn, 4, mid(x, y));
        store(vn, vdn, 5, mid(y, l));
        store(vn, vdn, 6, mid(x, l));
        store(vn, vdn, 7, quarter(x, y, x));
        store(vn, vdn, 8, quarter(x, y, y));
        store(vn, vdn, 9, quarter(y, l, y));
        store(vn, vdn, 10, quarter(y, l, l));
        store(vn, vdn, 11, quarter(x, l, l));
        store(vn, vdn, 12, quarter(x, l, x));
        store(vn, vdn, 13, xyl * (4.0 * y - 1.0));
        store(vn, vdn, 14, xyl * (4.0 * l - 1.0));
        store(vn, vdn, 15, xyl * (4.0 * x - 1.0));
        return;
    }
    // Unmatched types end here, including an unknown Q code, for which the first four slots have
    // already been written.
    errtyp("INTER1", type, 1, 1);
}

namespace {

// Positions are packed as pairs with i counted from 1: node 3 fills slots 5 and 6.
void put(FView<double> &vcoor, int i, double xi, double eta) {
    vcoor(2 * i - 1) = xi;
    vcoor(2 * i) = eta;
}

constexpr double kQ8[8][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}};
// The first three rows are also the T3 nodes and the first six the T6 nodes, so reordering them
// would affect all three shapes.
constexpr double kT15[15][2] = {{1, 0},       {0, 1},       {0, 0},         {0.5, 0.5},   {0, 0.5},
                                {0.5, 0},     {0.75, 0.25}, {0.25, 0.75},   {0, 0.75},    {0, 0.25},
                                {0.25, 0},    {0.75, 0},    {0.25, 0.5},    {0.25, 0.25}, {0.5, 0.25}};

} // namespace

ShapeSlots shape_slots(std::string_view type) {
    struct Entry {
        std::string_view code;
        ShapeSlots nodes;
    };
    // The two counts differ for QT and HT, whose mid-side nodes are optional: the full node count,
    // then the corners alone.
    static constexpr Entry kTable[] = {
        {"Q4", {4, 4}},     {"Q8", {8, 8}},   {"Q9", {9, 9}},     {"QT", {8, 4}},   {"QF", {6, 6}},
        {"Q6", {6, 6}},     {"T3", {3, 3}},   {"T6", {6, 6}},     {"T10", {10, 10}}, {"T15", {15, 15}},
        {"IQ6", {6, 6}},    {"IT4", {4, 4}},  {"H8", {8, 8}},     {"H16", {16, 16}}, {"H20", {20, 20}},
        {"H27", {27, 27}},  {"HT", {20, 8}},  {"P6", {6, 6}},     {"P12", {12, 12}}, {"P15", {15, 15}},
        {"P18", {18, 18}},  {"T4", {4, 4}},   {"IH16", {16, 16}}, {"IP12", {12, 12}},
    };
    // The prefix is dropped and trailing blanks are stripped, so "  Q4    " becomes "Q4". The
    // comparison below is exact, unlike the prefix matching in inter1. A name of two characters or
    // fewer gives an empty code, which matches no entry and returns a value-initialised result.
    std::string_view code = type.size() > 2 ? type.substr(2) : std::string_view{};
    while (!code.empty() && code.back() == ' ') code.remove_suffix(1);
    for (const Entry &e : kTable)
        if (e.code == code) return e.nodes;
    return {};
}

// An unmatched type leaves vcoor as it was, without a message. The I-codes here have positions but
// no branch in inter1.
void coloc1(FView<int32_t> kn, FView<double> vcoor, std::string_view type) {
    if (chars_are(type, 3, "Q4") || chars_are(type, 3, "Q8") || chars_are(type, 3, "Q9")) {
        const int n = chars_are(type, 3, "Q4") ? 4 : 8;
        for (int i = 1; i <= n; ++i) put(vcoor, i, kQ8[i - 1][0], kQ8[i - 1][1]);
        if (chars_are(type, 3, "Q9")) put(vcoor, 9, 0.0, 0.0);
        return;
    }
    if (chars_are(type, 3, "QT")) {
        for (int i = 1; i <= 4; ++i) put(vcoor, i, kQ8[i - 1][0], kQ8[i - 1][1]);
        // The packing must stay the same as in the QT branch of inter1, or positions and functions
        // would belong to different nodes.
        int k = 5;
        for (int j = 5; j <= 8; ++j)
            if (kn(j) != 0) put(vcoor, k++, kQ8[j - 1][0], kQ8[j - 1][1]);
        return;
    }
    if (chars_are(type, 1, "MBQF")) {
        constexpr double p[6][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 1}, {0, 1}, {-1, 1}};
        for (int i = 1; i <= 6; ++i) put(vcoor, i, p[i - 1][0], p[i - 1][1]);
        return;
    }
    if (chars_are(type, 3, "IQ6")) {
        // The nodes cover the half eta <= 0 of the reference square: four corners, then the
        // middles of the sides eta = -1 and eta = 0.
        constexpr double p[6][2] = {{-1, -1}, {1, -1}, {1, 0}, {-1, 0}, {0, -1}, {0, 0}};
        for (int i = 1; i <= 6; ++i) put(vcoor, i, p[i - 1][0], p[i - 1][1]);
        return;
    }
    if (chars_are(type, 3, "IT4")) {
        // These are the corners of the quarter square with xi and eta both between -1 and 0.
        constexpr double p[4][2] = {{-1, -1}, {0, -1}, {0, 0}, {-1, 0}};
        for (int i = 1; i <= 4; ++i) put(vcoor, i, p[i - 1][0], p[i - 1][1]);
        return;
    }
    if (chars_are(type, 3, "T3") || chars_are(type, 3, "T6")) {
        const int n = chars_are(type, 3, "T3") ? 3 : 6;
        for (int i = 1; i <= n; ++i) put(vcoor, i, kT15[i - 1][0], kT15[i - 1][1]);
        return;
    }
    if (chars_are(type, 3, "T10")) {
        constexpr double a = 1.0 / 3.0, b = 2.0 / 3.0;
        constexpr double p[10][2] = {{1, 0}, {0, 1}, {0, 0}, {b, a}, {0, b}, {a, 0}, {a, b}, {0, a}, {b, 0}, {a, a}};
        for (int i = 1; i <= 10; ++i) put(vcoor, i, p[i - 1][0], p[i - 1][1]);
        return;
    }
    if (chars_are(type, 3, "T15")) {
        for (int i = 1; i <= 15; ++i) put(vcoor, i, kT15[i - 1][0], kT15[i - 1][1]);
        return;
    }
}

} // namespace voran
