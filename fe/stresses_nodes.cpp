// Stresses computed at the nodes from the element's displacements:
// cont1a axisymmetric (rr, zz, rz, theta-theta), cont2 3D.  "Q8" and "MTH20"
// are evaluated at their 2 x 2 (x 2) Gauss points and extrapolated to the
// corners; their mid-side nodes take the means of their corners.
#include "fe/recovery.hpp"

#include "fe/element_matrices.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "fe/strain_operators.hpp"

#include <array>
#include <cmath>

namespace voran {

using namespace strain_ops;

namespace {

// Abscissa 1/sqrt(3) of the two-point Gauss rule on [-1, 1]. The extrapolation weights in cont1a
// and cont2 are worked out for this position, so they must change with it.
constexpr double kG = 0.5773502691896258;

// Compares the third and fourth characters. The length test comes first because substr throws when
// its start lies past the end; a short name simply does not match.
bool chars34(std::string_view type, std::string_view code) {
    return type.size() >= 4 && type.substr(2, 2) == code;
}

} // namespace

// Fills sig with four stresses a node, node after node. At each point inter1 must run before jac,
// which needs the derivatives in vdn, and jac before strains, which needs vinv. The type decides
// the points, how the radius is found and how the results reach the nodes.
void cont1a(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> /*kprop*/, FView<double> u,
            FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t inel, std::string_view type) {
    element_limits("CONT1A", 2, inel);
    const bool q8 = chars34(type, "Q8");
    const bool t3 = chars34(type, "T3");
    std::array<double, 54> pos{};
    int32_t npts = inel;
    if (q8) {
        const double g[4][2] = {{-kG, -kG}, {kG, -kG}, {kG, kG}, {-kG, kG}};
        for (int32_t i = 0; i < 4; ++i) {
            pos[2 * i] = g[i][0];
            pos[2 * i + 1] = g[i][1];
        }
        npts = 4;
    } else if (t3) {
        // One point at the zero-initialised position is enough, since the shape function
        // derivatives of a three-node triangle are constant.
        npts = 1;
    } else {
        coloc1(kn, FView<double>(pos.data(), pos.size()), type);
    }
    std::array<double, 4> vinv{};
    for (int32_t i = 1; i <= npts; ++i) {
        inter1(pos[2 * (i - 1)], pos[2 * (i - 1) + 1], kn, vn, vdn, type);
        double det = 0.0;
        jac(FView<double>(vinv.data(), 4), vdn, vcore, det, 1, 2, inel);
        double gr[3][3];
        reference_gradient(gr, vdn, u, 2, inel);
        double eps[4];
        strains(eps, vinv.data(), gr, 2);
        double r = 0.0, ur = 0.0;
        if (q8) {
            // A Gauss point is not a node, so its radius and radial displacement are interpolated;
            // the odd entries of vcore and u are the radial ones.
            for (int32_t k = 1; k <= 8; ++k) {
                r += vn(k) * vcore(2 * k - 1);
                ur += vn(k) * u(2 * k - 1);
            }
        } else if (t3) {
            r = (vcore(1) + vcore(3) + vcore(5)) / 3.0;
            ur = (u(1) + u(3) + u(5)) / 3.0;
        } else {
            // Here point i is node i, and its radius and displacement are read directly.
            r = vcore(2 * i - 1);
            ur = u(2 * i - 1);
        }
        // The limit avoids a division by zero for nodes on the axis; the shear strain is set to
        // zero there as well.
        if (std::fabs(r) < 1e-10) {
            // On the axis: u/r tends to du/dr.
            eps[3] = eps[0];
            eps[2] = 0.0;
        } else {
            eps[3] = ur / r;
        }
        double s[4];
        // stride is the distance between the matrices of successive points; with 0 they would all
        // use the first one.
        matvec(s, d.at(int64_t(i - 1) * stride + 1), eps, 4);
        for (int32_t c = 0; c < 4; ++c) sig(4 * (i - 1) + c + 1) = s[c];
    }
    if (q8) {
        // Weights of the Gauss point nearest the corner (1 + sqrt(3)/2), of its two neighbours
        // (-1/2) and of the opposite one (1 - sqrt(3)/2). They add up to 1, so a uniform stress of
        // 100 gives 186.6 - 50 - 50 + 13.4 = 100.
        constexpr double a = 1.8660254037844386, b = -0.5, c = 0.1339745962155614;
        const double m[4][4] = {{a, b, c, b}, {b, a, b, c}, {c, b, a, b}, {b, c, b, a}};
        // The Gauss values are copied first because the corner values overwrite them in sig.
        double s[4][4];
        for (int32_t p = 0; p < 4; ++p)
            for (int32_t q = 0; q < 4; ++q) s[p][q] = sig(4 * p + q + 1);
        for (int32_t n = 0; n < 4; ++n)
            for (int32_t q = 0; q < 4; ++q) {
                double v = 0.0;
                for (int32_t p = 0; p < 4; ++p) v += m[n][p] * s[p][q];
                sig(4 * n + q + 1) = v;
            }
        for (int32_t n = 0; n < 4; ++n) {
            // Mid-side node 5 + n lies between corners n + 1 and n + 2, with wrap-around: n = 3
            // gives node 8 between corners 4 and 1. The corners must be extrapolated already.
            const int32_t a1 = n, a2 = (n + 1) % 4;
            for (int32_t q = 1; q <= 4; ++q) sig(4 * (4 + n) + q) = (sig(4 * a1 + q) + sig(4 * a2 + q)) / 2.0;
        }
    } else if (t3) {
        // The single stress state, stored as node 1, is repeated for nodes 2 and 3.
        for (int32_t n = 1; n <= 2; ++n)
            for (int32_t q = 1; q <= 4; ++q) sig(4 * n + q) = sig(q);
    }
}

void cont2(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> /*kprop*/, FView<double> u,
           FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t inel, std::string_view type) {
    element_limits("CONT2", 3, inel);
    const bool h20 = type.substr(0, 5) == "MTH20";
    std::array<double, 81> pos{};
    // Signs of the corners in node order. The table serves both to place the Gauss points and to
    // compare corners with points below, so point i always faces corner i.
    static constexpr double corner[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                            {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    int32_t npts = inel;
    if (h20) {
        for (int32_t i = 0; i < 8; ++i)
            for (int32_t j = 0; j < 3; ++j) pos[3 * i + j] = kG * corner[i][j];
        npts = 8;
    } else {
        coloc2(kn, FView<double>(pos.data(), pos.size()), type);
    }
    std::array<double, 9> vinv{};
    for (int32_t i = 1; i <= npts; ++i) {
        inter2(pos[3 * (i - 1)], pos[3 * (i - 1) + 1], pos[3 * (i - 1) + 2], kn, vn, vdn, type);
        double det = 0.0;
        jac(FView<double>(vinv.data(), 9), vdn, vcore, det, 1, 3, inel);
        double gr[3][3];
        reference_gradient(gr, vdn, u, 3, inel);
        double eps[6], s[6];
        strains(eps, vinv.data(), gr, 3);
        matvec(s, d.at(int64_t(i - 1) * stride + 1), eps, 6);
        for (int32_t c = 0; c < 6; ++c) sig(6 * (i - 1) + c + 1) = s[c];
    }
    if (!h20) return;
    // Corner i from point j: alpha^3, alpha^2 beta, alpha beta^2, beta^3 by the
    // number of directions in which the two lie on opposite sides.
    constexpr double w[4] = {2.549038105676658, -0.6830127018922193, 0.1830127018922193, -0.049038105676658006};
    // A copy again, since sig is overwritten corner by corner while every corner needs all eight
    // points.
    double s[8][6];
    for (int32_t p = 0; p < 8; ++p)
        for (int32_t q = 0; q < 6; ++q) s[p][q] = sig(6 * p + q + 1);
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t q = 0; q < 6; ++q) {
            double v = 0.0;
            for (int32_t j = 0; j < 8; ++j) {
                int32_t opp = 0;
                // Corners 1 and 2 differ in one direction and take w[1] = -0.683; corners 1 and 7
                // differ in three and take w[3] = -0.049. Over the eight points the weights occur
                // 1, 3, 3 and 1 times and add up to 1.
                for (int32_t x = 0; x < 3; ++x) opp += corner[i][x] != corner[j][x];
                v += w[opp] * s[j][q];
            }
            sig(6 * i + q + 1) = v;
        }
    // Row e holds the 1-based corners of mid-side node 9 + e. The order must follow the element's
    // numbering: the vertical edges (nodes 13 to 16) come before those of the upper face.
    static constexpr int32_t edges[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                             {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};
    for (int32_t e = 0; e < 12; ++e)
        for (int32_t q = 1; q <= 6; ++q)
            sig(6 * (8 + e) + q) = (sig(6 * (edges[e][0] - 1) + q) + sig(6 * (edges[e][1] - 1) + q)) / 2.0;
}

} // namespace voran
