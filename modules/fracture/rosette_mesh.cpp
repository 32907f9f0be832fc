// The crack-tip rosette of the remesher: eight quarter-point RBT6 fanned
// around the tip inside two rings of eight MBQ8, its lips opening linearly
// from the tip to the opening G at the outer radius; and the mid-side nodes
// of straight-sided quadratic elements.
#include "modules/fracture/fracture.hpp"
#include "modules/fracture/mecr.hpp"

#include <cmath>
#include <cstdint>
#include <string>

namespace voran {

namespace {

// Corners, counter-clockwise, then mid-side nodes; the last column is the
// group k of NSTAT(I,k).
constexpr int32_t kElements[24][9] = {
    {11, 20, 21, 12, 46, 55, 47, 38, 4}, {12, 21, 22, 13, 47, 56, 48, 39, 4}, {13, 22, 23, 14, 48, 57, 49, 40, 4},
    {14, 23, 24, 15, 49, 58, 50, 41, 4}, {15, 24, 25, 16, 50, 59, 51, 42, 5}, {16, 25, 26, 17, 51, 60, 52, 43, 5},
    {17, 26, 27, 18, 52, 61, 53, 44, 5}, {18, 27, 28, 19, 53, 62, 54, 45, 5}, {20, 6, 1, 21, 63, 72, 64, 55, 4},
    {21, 1, 7, 22, 64, 73, 65, 56, 4},   {22, 7, 2, 23, 65, 74, 66, 57, 4},   {23, 2, 8, 24, 66, 75, 67, 58, 4},
    {24, 8, 3, 25, 67, 76, 68, 59, 5},   {25, 3, 9, 26, 68, 77, 69, 60, 5},   {26, 9, 4, 27, 69, 78, 70, 61, 5},
    {27, 4, 5, 28, 70, 79, 71, 62, 5},   {10, 11, 12, 29, 38, 30, 0, 0, 2},   {10, 12, 13, 30, 39, 31, 0, 0, 2},
    {10, 13, 14, 31, 40, 32, 0, 0, 2},   {10, 14, 15, 32, 41, 33, 0, 0, 2},   {10, 15, 16, 33, 42, 34, 0, 0, 3},
    {10, 16, 17, 34, 43, 35, 0, 0, 3},   {10, 17, 18, 35, 44, 36, 0, 0, 3},   {10, 18, 19, 36, 45, 37, 0, 0, 3},
};

// The outer nodes from the left lip to the right lip.
constexpr int32_t kOuter[9] = {5, 4, 9, 3, 8, 2, 7, 1, 6};

} // namespace

// Builds the rosette of tip i in two stages. Mode 0 places only nodes 1 to 28 and returns after
// filling xycr, with nnt and nelt already at their full 79 and 24; the element tables are left
// untouched. Any other mode goes on to the connectivity, types, groups and nodes 29 to 79.
void fistri(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype,
            FView<int32_t> kpgre, FView<double> xycr, int32_t &nnt, int32_t &nelt, int32_t i, int32_t mode) {
    const double tx = cnpf.xypf(i, 1), ty = cnpf.xypf(i, 2);
    const double theta = cnpf.angle(i) * 0.017453292519943295;
    const double r = cnpf.rayr(i), g = capf.opening(i);
    // h is the cosine of 45 degrees, so the diagonal nodes fall on the same circles as the axial
    // ones: for r = 1, a = 0.7071 puts (a, a) at distance 1, while b = 0.2121 and d = 0.4243
    // belong to the circles 0.3 and 0.6.
    const double h = 1.4142135623730951 * 0.5, a = r * h, b = 0.3 * r * h, d = 0.6 * r * h;
    // Crack frame, tip at the origin and the crack running back along -x. Nodes 1 to 9 are the
    // outer ones, 10 is the tip, 11 to 19 are at 0.3 r and 20 to 28 at 0.6 r. Each circle has two
    // lip nodes, 0.3 g, 0.6 g and g apart, which stay distinct in number even when g = 0.
    const double local[28][2] = {{-a, -a},
                                 {a, -a},
                                 {a, a},
                                 {-a, a},
                                 {-r, g / 2},
                                 {-r, -g / 2},
                                 {0.0, -r},
                                 {r, 0.0},
                                 {0.0, r},
                                 {0.0, 0.0},
                                 {-0.3 * r, -0.15 * g},
                                 {-b, -b},
                                 {0.0, -0.3 * r},
                                 {b, -b},
                                 {0.3 * r, 0.0},
                                 {b, b},
                                 {0.0, 0.3 * r},
                                 {-b, b},
                                 {-0.3 * r, 0.15 * g},
                                 {-0.6 * r, -0.3 * g},
                                 {-d, -d},
                                 {0.0, -0.6 * r},
                                 {d, -d},
                                 {0.6 * r, 0.0},
                                 {d, d},
                                 {0.0, 0.6 * r},
                                 {-d, d},
                                 {-0.6 * r, 0.3 * g}};
    const double c = std::cos(theta), s = std::sin(theta);
    for (int32_t k = 1; k <= 28; ++k) {
        const double x = local[k - 1][0], y = local[k - 1][1];
        vcorg(2 * k - 1) = x * c - y * s + tx;
        vcorg(2 * k) = x * s + y * c + ty;
    }
    for (int32_t p = 1; p <= 9; ++p) {
        xycr(2 * p - 1) = vcorg(2 * kOuter[p - 1] - 1);
        xycr(2 * p) = vcorg(2 * kOuter[p - 1]);
    }
    nnt = 79;
    nelt = 24;
    if (mode == 0) return;

    // The outer nodes are the contour points of the triangulation, bit for bit.
    for (int32_t p = 1; p <= 9; ++p) {
        // This has to precede calpmi, which derives the outer mid-side nodes 72 to 79 from these
        // corners.
        vcorg(2 * kOuter[p - 1] - 1) = cnpf.real(55 + i + 22 * (p - 1));
        vcorg(2 * kOuter[p - 1]) = cnpf.real(66 + i + 22 * (p - 1));
    }
    kpnte(1) = 1;
    for (int32_t e = 1; e <= 24; ++e) {
        const bool triangle = kElements[e - 1][6] == 0;
        const int32_t n = triangle ? 6 : 8;
        // kpnte(e + 1) is one past the last node of e, so the table needs 25 entries: 16
        // quadrilaterals and 8 triangles end it at 1 + 128 + 48 = 177.
        kpnte(e + 1) = kpnte(e) + n;
        for (int32_t k = 0; k < n; ++k) knte(kpnte(e) + k) = kElements[e - 1][k];
        ktype(e) = triangle ? "RBT6    " : "MBQ8    ";
    }
    for (int32_t k = 29; k <= 79; ++k) vcorg(2 * k - 1) = vcorg(2 * k) = 0.0;
    // A side shared by two elements is computed twice from the same two ends, so the second pass
    // changes nothing.
    calpmi(vcorg, knte, kpnte, ktype, 24);
    // Quarter points on the rays from the tip to the first circle.
    for (int32_t k = 11; k <= 19; ++k) {
        // Nodes 29 to 37 were just put at mid-ray by calpmi, so this step must follow it, and
        // another calpmi on these RBT6 would undo it. A ray of length 0.3 r gets its node at 0.075
        // r, which gives the strains their inverse square root growth at the tip.
        const int32_t q = 29 + k - 11;
        vcorg(2 * q - 1) = (3.0 * vcorg(19) + vcorg(2 * k - 1)) / 4.0;
        vcorg(2 * q) = (3.0 * vcorg(20) + vcorg(2 * k)) / 4.0;
    }
    // Column k selects word 11 (k - 1) + i, for example 33 + i for k = 4. Groups 2 and 4 cover the
    // side of the right lip, 3 and 5 that of the left lip, so the two sides can differ in
    // material.
    for (int32_t e = 1; e <= 24; ++e) kpgre(e) = nstat.word(11 * (kElements[e - 1][8] - 1) + i);
}

// Only characters 3 and 4 of the type decide, so RBT6 and MBT6 are treated alike; names that are
// too short and other shapes leave their nodes as they are.
void calpmi(FView<double> vcorg, FView<int32_t> knte, FView<int32_t> kpnte, FView<std::string> ktype, int32_t nelt) {
    int32_t q8_pairs[8] = {1, 2, 2, 3, 3, 4, 4, 1}, q8_mids[4] = {5, 6, 7, 8};
    int32_t t6_pairs[6] = {1, 2, 2, 3, 3, 1}, t6_mids[3] = {4, 5, 6};
    for (int32_t e = 1; e <= nelt; ++e) {
        const std::string &type = ktype(e);
        if (type.size() < 4) continue;
        const std::string shape = type.substr(2, 2);
        FView<int32_t> nodes = knte.at(kpnte(e));
        if (shape == "Q8") calmil(vcorg, nodes, FView<int32_t>(q8_pairs, 8), FView<int32_t>(q8_mids, 4), 4);
        else if (shape == "T6") calmil(vcorg, nodes, FView<int32_t>(t6_pairs, 6), FView<int32_t>(t6_mids, 3), 3);
    }
}

// pairs and mids hold local ranks, turned into node numbers through nodes: for the fourth side of
// a Q8, ranks 4 and 1 give the node of rank 8. The old position of the mid-side node is lost.
void calmil(FView<double> vcorg, FView<int32_t> nodes, FView<int32_t> pairs, FView<int32_t> mids, int32_t n) {
    for (int32_t k = 1; k <= n; ++k) {
        const int32_t p = nodes(pairs(2 * k - 1)), q = nodes(pairs(2 * k)), m = nodes(mids(k));
        vcorg(2 * m - 1) = 0.5 * (vcorg(2 * p - 1) + vcorg(2 * q - 1));
        vcorg(2 * m) = 0.5 * (vcorg(2 * p) + vcorg(2 * q));
    }
}

} // namespace voran
