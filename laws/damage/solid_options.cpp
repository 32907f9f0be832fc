// Element routines of the extra options of the 3D solids: the element
// matrix and internal forces (codes 201 and 202, with the terms of a frame
// moving along x) and the nodal stresses (code 702) of an isoparametric 3D
// element, with the laws of principal_strains.cpp on its small strain.
//
// Strain and stress vectors: xx, yy, zz, xy, xz, yz (engineering shears).
// B of node k (6 x 3) from its global derivatives (Gx, Gy, Gz): rows
// (Gx, 0, 0), (0, Gy, 0), (0, 0, Gz), (Gy, Gx, 0), (Gz, 0, Gx), (0, Gz, Gy).
#include "laws/damage/solid_options.hpp"

#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/messages.hpp"
#include "records/laws.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

// Capacity of the fixed work arrays of myele01 and conmod; both compare nnode with it before
// filling them, while the small routines they call do no check of their own.
constexpr int32_t kMaxNodes = 27;

// B_k (6 x 3 by columns) of node k from its global derivatives.
std::array<double, 18> b_matrix(FView<double> g, int32_t k) {
    // The derivatives of a node sit together, so node 2 takes words 4, 5 and 6 of g.
    const double gx = g(3 * (k - 1) + 1), gy = g(3 * (k - 1) + 2), gz = g(3 * (k - 1) + 3);
    std::array<double, 18> b{};
    // Maps a row and column counted from 1 to the column-major store: at(4, 2) is word 9 counted
    // from 0. Entries not assigned below keep the zero of the initialisation, and bat reads with
    // the same mapping.
    auto at = [&](int32_t r, int32_t c) -> double & { return b[static_cast<std::size_t>((r - 1) + 6 * (c - 1))]; };
    at(1, 1) = gx;
    at(2, 2) = gy;
    at(3, 3) = gz;
    at(4, 1) = gy;
    at(4, 2) = gx;
    at(5, 1) = gz;
    at(5, 3) = gx;
    at(6, 2) = gz;
    at(6, 3) = gy;
    return b;
}

double bat(const std::array<double, 18> &b, int32_t r, int32_t c) {
    return b[static_cast<std::size_t>((r - 1) + 6 * (c - 1))];
}

// Trilinear extrapolation from the 2 x 2 x 2 points to the corners, by the
// number of coordinates in which the sign patterns of corner and point
// differ.
constexpr double kExtrapolation[4] = {2.549038105676658, -0.6830127018922193, 0.1830127018922193,
                                      -0.049038105676658006};
// Corner i and integration point i share row i of this table, which is what lets conmod compare
// the two patterns directly. A reordering would also invalidate the corner pairs of kMidSides.
constexpr int32_t kSigns[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
// The corners whose mean gives mid-side rows 9 to 20.
constexpr int32_t kMidSides[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 5}, {2, 6},
                                      {3, 7}, {4, 8}, {5, 6}, {6, 7}, {7, 8}, {8, 5}};

} // namespace

// Fills g for the whole element as well as eps; myele01 then passes that g to b_matrix and to the
// moving-frame routines, so this call has to come first at each point. vinv(r, a) multiplies the
// derivative along reference axis a to give the one along global axis r.
void elas01(FView<double> g, FView<double> eps, FView<double> values, FView<double> dn, FView<double> vinv,
            int32_t nnode) {
    for (int32_t i = 1; i <= 6; ++i) eps(i) = 0.0;
    for (int32_t k = 1; k <= nnode; ++k) {
        for (int32_t r = 1; r <= 3; ++r) {
            double s = 0.0;
            for (int32_t a = 1; a <= 3; ++a) s += vinv(r, a, 3) * dn(3 * (k - 1) + a);
            g(3 * (k - 1) + r) = s;
        }
        const double gx = g(3 * k - 2), gy = g(3 * k - 1), gz = g(3 * k);
        const double ux = values(3 * k - 2), uy = values(3 * k - 1), uz = values(3 * k);
        eps(1) += gx * ux;
        eps(2) += gy * uy;
        eps(3) += gz * uz;
        // The shear sums are not halved, in agreement with rows 4 to 6 of b_matrix: eps equals the
        // sum of B_k u_k.
        eps(4) += gx * uy + gy * ux;
        eps(5) += gx * uz + gz * ux;
        eps(6) += gy * uz + gz * uy;
    }
}

// Reads only the first derivative of each node triple, as the frame moves along x; x(c) is thus
// the slope along x of displacement component c.
void dmobile(FView<double> x, FView<double> g, FView<double> values, int32_t nnode) {
    for (int32_t c = 1; c <= 3; ++c) {
        double s = 0.0;
        for (int32_t k = 1; k <= nnode; ++k) s += g(3 * (k - 1) + 1) * values(3 * (k - 1) + c);
        x(c) = s;
    }
}

// Exchanging i and j leaves the value unchanged, so this contribution to K is symmetric. The
// weight w must already contain the Jacobian determinant, as it does in myele01.
void kmobile(FView<double> block, FView<double> g, FView<double> vprop, double w, int32_t j, int32_t i) {
    const double c = mobile.speed;
    const double v = -vprop(1) * c * c * w * g(3 * (j - 1) + 1) * g(3 * (i - 1) + 1);
    for (int32_t k = 1; k <= 9; ++k) block(k) = 0.0;
    for (int32_t k = 1; k <= 3; ++k) block(k, k, 3) = v;
}

// With x from dmobile this equals the sum over i of the kmobile blocks (j, i) times u_i, so the
// force and the matrix of the moving frame stay consistent; a change of sign or factor has to be
// made in both.
void fmobile(FView<double> vec, FView<double> x, FView<double> g, FView<double> vprop, double w, int32_t j) {
    const double c = mobile.speed;
    const double v = -vprop(1) * c * c * w * g(3 * (j - 1) + 1);
    for (int32_t k = 1; k <= 3; ++k) vec(k) = v * x(k);
}

// Integrates by summing over the points into k and f, which are cleared first. Only the leading 3
// nnode rows and columns of k are written; with a larger ndof the rest keeps its content.
void myele01(FView<double> k, FView<double> f, FView<double> vprop, FView<double> coor, FView<double> values,
             FView<double> w, FView<double> dn, int32_t nnode, int32_t ndof, int32_t npi) {
    if (nnode > kMaxNodes) ertblo("MYELE01", "NNODE", nnode, kMaxNodes);
    // Set at entry whatever the record held before, and not restored on return; the tests in the
    // point loop read it.
    mobile.flag = 1;
    const int32_t n = 3 * nnode;
    for (int32_t i = 1; i <= n; ++i) {
        f(i) = 0.0;
        for (int32_t j = 1; j <= n; ++j) k(i, j, ndof) = 0.0;
    }
    std::array<double, 9> vinv_w{}, block_w{};
    std::array<double, 3 * kMaxNodes> g_w{};
    // Zero before the first point, so if no law applies at any point the material part of K and F
    // is zero and only the moving-frame terms are left.
    std::array<double, 36> d_w{};
    std::array<double, 6> sig_w{}, eps_w{};
    std::array<double, 3> x_w{}, fm_w{};
    FView<double> vinv(vinv_w.data(), 9), block(block_w.data(), 9), g(g_w.data(), 3 * kMaxNodes);
    FView<double> d(d_w.data(), 36), sig(sig_w.data(), 6), eps(eps_w.data(), 6), x(x_w.data(), 3),
        fm(fm_w.data(), 3);
    for (int32_t p = 1; p <= npi; ++p) {
        // Each point owns 3 nnode derivatives: with 8 nodes, point 2 starts at word 25.
        FView<double> dnp = dn.at(1 + int64_t(p - 1) * 3 * nnode);
        double det = 0.0;
        jac(vinv, dnp, coor, det, 1, 3, nnode);
        const double wp = w(p) * det;
        elas01(g, eps, values, dnp, vinv, nnode);
        // Without a law for L the point keeps D and sigma of the previous one.
        option_law(d, sig, eps, vprop, values);
        // Needs the sum over all nodes, hence one evaluation per point ahead of the loop on j.
        if (mobile.flag == 1) dmobile(x, g, values, nnode);
        for (int32_t j = 1; j <= nnode; ++j) {
            const std::array<double, 18> bj = b_matrix(g, j);
            // B_j^T D (3 x 6).
            double btd[3][6];
            // Formed once per node j and reused for every node i, which avoids repeating the
            // product with D in the inner loop.
            for (int32_t a = 1; a <= 3; ++a)
                for (int32_t c = 1; c <= 6; ++c) {
                    double s = 0.0;
                    for (int32_t r = 1; r <= 6; ++r) s += bat(bj, r, a) * d(r, c, 6);
                    btd[a - 1][c - 1] = s;
                }
            for (int32_t i = 1; i <= nnode; ++i) {
                const std::array<double, 18> bi = b_matrix(g, i);
                if (mobile.flag == 1) kmobile(block, g, vprop, wp, j, i);
                for (int32_t a = 1; a <= 3; ++a)
                    for (int32_t b = 1; b <= 3; ++b) {
                        double s = 0.0;
                        for (int32_t c = 1; c <= 6; ++c) s += btd[a - 1][c - 1] * bat(bi, c, b);
                        double add = wp * s;
                        if (mobile.flag == 1) add += block(a, b, 3);
                        // j gives the row and i the column, and both halves are computed, so a D
                        // that is not symmetric is carried into K as it is. For j = 2, i = 1, a =
                        // 1, b = 3 the entry is (4, 3).
                        k(3 * (j - 1) + a, 3 * (i - 1) + b, ndof) += add;
                    }
            }
            if (mobile.flag == 1) fmobile(fm, x, g, vprop, wp, j);
            for (int32_t a = 1; a <= 3; ++a) {
                double s = 0.0;
                for (int32_t r = 1; r <= 6; ++r) s += bat(bj, r, a) * sig(r);
                f(3 * (j - 1) + a) += wp * s + (mobile.flag == 1 ? fm(a) : 0.0);
            }
        }
    }
}

// Evaluates the strain and the law point by point, writing one row of six stresses each. For the
// MTH20 types the eight rows of the integration points are then replaced by corner values, from
// which the mid-side rows follow.
void conmod(FView<int32_t> nodes, FView<double> coor, FView<double> stresses, FView<double> values, FView<double> vn,
            FView<double> vdn, FView<double> vprop, int32_t nnode, std::string_view type) {
    if (nnode > kMaxNodes) ertblo("CONMOD", "NNODE", nnode, kMaxNodes);
    // Only the first five characters count, so a longer name starting with MTH20 takes this path
    // too; a shorter name simply compares unequal.
    const bool quadratic = type.substr(0, 5) == "MTH20";
    int32_t npoints = 0;
    std::array<double, 3 * kMaxNodes> ref{};
    if (quadratic) {
        // 1/sqrt(3), the coordinate of the two-point Gauss rule.
        const double a = 0.5773502691896258;
        npoints = 8;
        for (int32_t p = 1; p <= 8; ++p)
            for (int32_t c = 1; c <= 3; ++c)
                ref[static_cast<std::size_t>(3 * (p - 1) + c - 1)] = a * kSigns[p - 1][c - 1];
    } else {
        // An element without nodes leaves stresses untouched.
        if (nnode < 1) return;
        npoints = nnode;
        coloc2(nodes, FView<double>(ref.data(), 3 * kMaxNodes), type);
    }
    std::array<double, 9> vinv_w{};
    std::array<double, 36> d_w{};
    std::array<double, 6> sig_w{}, eps_w{};
    FView<double> vinv(vinv_w.data(), 9), d(d_w.data(), 36), sig(sig_w.data(), 6), eps(eps_w.data(), 6);
    for (int32_t p = 1; p <= npoints; ++p) {
        const std::size_t o = static_cast<std::size_t>(3 * (p - 1));
        // vn and vdn are overwritten at each point, so jac and the gradient below must use them
        // before the next pass.
        inter2(ref[o], ref[o + 1], ref[o + 2], nodes, vn, vdn, type);
        double det = 0.0;
        jac(vinv, vdn, coor, det, 1, 3, nnode);
        // H(a, c) = sum_k dN_k/dxi_a u_c,k; du_c/dx_r = sum_a J^-1(r, a) H(a, c).
        double h[3][3] = {}, grad[3][3] = {};
        // Summing over the nodes in reference axes first means the inverse Jacobian is applied
        // once per point, not once per node as in elas01; the strain is the same.
        for (int32_t k = 1; k <= nnode; ++k)
            for (int32_t a = 1; a <= 3; ++a)
                for (int32_t c = 1; c <= 3; ++c) h[a - 1][c - 1] += vdn(3 * (k - 1) + a) * values(3 * (k - 1) + c);
        for (int32_t c = 1; c <= 3; ++c)
            for (int32_t r = 1; r <= 3; ++r) {
                double s = 0.0;
                for (int32_t a = 1; a <= 3; ++a) s += vinv(r, a, 3) * h[a - 1][c - 1];
                grad[c - 1][r - 1] = s; // du_c/dx_r
            }
        eps(1) = grad[0][0];
        eps(2) = grad[1][1];
        eps(3) = grad[2][2];
        eps(4) = grad[0][1] + grad[1][0];
        eps(5) = grad[0][2] + grad[2][0];
        eps(6) = grad[1][2] + grad[2][1];
        option_law(d, sig, eps, vprop, values);
        // The result of option_law is not tested: without a law, sig is still zero here and zeros
        // are stored.
        for (int32_t i = 1; i <= 6; ++i) stresses(6 * (p - 1) + i) = sig(i);
    }
    if (!quadratic) return;
    // Copy of the 8 x 6 point values, needed because the corner results overwrite the same rows
    // while later corners still read all the points.
    std::array<double, 48> points{};
    for (int32_t i = 1; i <= 48; ++i) points[static_cast<std::size_t>(i - 1)] = stresses(i);
    for (int32_t i = 1; i <= 8; ++i)
        for (int32_t comp = 1; comp <= 6; ++comp) {
            double s = 0.0;
            for (int32_t j = 1; j <= 8; ++j) {
                int32_t differ = 0;
                for (int32_t c = 0; c < 3; ++c) differ += kSigns[i - 1][c] != kSigns[j - 1][c] ? 1 : 0;
                // For one corner, one point differs in 0 signs, three in 1, three in 2 and one in
                // 3. The weights then add up to 2.549 - 2.049 + 0.549 - 0.049 = 1, so a uniform
                // stress is reproduced.
                s += kExtrapolation[differ] * points[static_cast<std::size_t>(6 * (j - 1) + comp - 1)];
            }
            stresses(6 * (i - 1) + comp) = s;
        }
    // Must follow the corner loop, since it averages extrapolated rows. For m = 0, row 9 (words 49
    // to 54) is the mean of rows 1 and 2; the last row ends at word 120, which stresses has to
    // hold.
    for (int32_t m = 0; m < 12; ++m)
        for (int32_t comp = 1; comp <= 6; ++comp)
            stresses(6 * (8 + m) + comp) =
                0.5 * (stresses(6 * (kMidSides[m][0] - 1) + comp) + stresses(6 * (kMidSides[m][1] - 1) + comp));
}

} // namespace voran
