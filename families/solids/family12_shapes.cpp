// Shape functions, integration rule, integration block and nodal stresses
// of the crack-tip elements of family 12 (RBT6, RBQ8).
//
//   RBT6 reference positions: 1 the crack tip (the whole side xi = -1),
//   2 (1, -1), 3 (1, 1), 4 (0, -1), 5 (1, 0), 6 (0, 1).
//   RBQ8: 1 (-1, -1), 2 (1, -1), 3 (1, 1), 4 (-1, 1), 5 (0, -1), 6 (1, 0),
//   7 (0, 1), 8 (-1, 0).
//   Nodal stresses: xx, yy, xy, zz per node.
#include "families/solids/family12.hpp"

#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/rule_suppliers.hpp"
#include "fe/shapes/shapes.hpp"
#include "kernel/fortio/format.hpp"
#include "kernel/stop.hpp"
#include "records/kernel.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

// Characters 3 and 4 of the type name.
bool shape_is(std::string_view type, std::string_view code) { return type.size() >= 4 && type.substr(2, 2) == code; }

constexpr double kGauss = 0.5773502691896258; // 1/sqrt(3)
// Extrapolation from the 2 x 2 Gauss points to the corners: the point next
// to the corner, its two neighbours, the opposite point.
constexpr double kNear = 1.8660254037844386, kSide = -0.5, kFar = 0.1339745962155614;

void rbt6(double x, double y, FView<double> vn, FView<double> vdn) {
    vn(1) = -x * (1.0 - x) / 2.0;
    vn(2) = (1.0 + x) * (1.0 - y) * (x - y - 1.0) / 4.0;
    vn(3) = (1.0 + x) * (1.0 + y) * (x + y - 1.0) / 4.0;
    vn(4) = (1.0 - x * x) * (1.0 - y) / 2.0;
    vn(5) = (1.0 + x) * (1.0 - y * y) / 2.0;
    vn(6) = (1.0 - x * x) * (1.0 + y) / 2.0;
    const double d[6][2] = {{x - 0.5, 0.0},
                            {(2.0 * x - y) * (1.0 - y) / 4.0, (2.0 * y - x) * (1.0 + x) / 4.0},
                            {(2.0 * x + y) * (1.0 + y) / 4.0, (x + 2.0 * y) * (1.0 + x) / 4.0},
                            {-x * (1.0 - y), -(1.0 - x * x) / 2.0},
                            {(1.0 - y * y) / 2.0, -y * (1.0 + x)},
                            {-x * (1.0 + y), (1.0 - x * x) / 2.0}};
    for (int32_t k = 0; k < 6; ++k) {
        vdn(2 * k + 1) = d[k][0];
        vdn(2 * k + 2) = d[k][1];
    }
}

// Corners: the bilinear function of the corner less half of the two
// adjacent mid-side functions.
void rbq8(double x, double y, FView<double> vn, FView<double> vdn) {
    double n[8], dx[8], dy[8];
    n[4] = (1.0 - x * x) * (1.0 - y) / 2.0;
    dx[4] = -x * (1.0 - y);
    dy[4] = -(1.0 - x * x) / 2.0;
    n[5] = (1.0 + x) * (1.0 - y * y) / 2.0;
    dx[5] = (1.0 - y * y) / 2.0;
    dy[5] = -y * (1.0 + x);
    n[6] = (1.0 - x * x) * (1.0 + y) / 2.0;
    dx[6] = -x * (1.0 + y);
    dy[6] = (1.0 - x * x) / 2.0;
    n[7] = (1.0 - x) * (1.0 - y * y) / 2.0;
    dx[7] = -(1.0 - y * y) / 2.0;
    dy[7] = -y * (1.0 - x);
    const double sx[4] = {-1.0, 1.0, 1.0, -1.0}, sy[4] = {-1.0, -1.0, 1.0, 1.0};
    for (int32_t k = 0; k < 4; ++k) {
        // Mid-side nodes next to corner k: 5 + k and 5 + (k + 3) % 4.
        const int32_t a = 4 + k, b = 4 + (k + 3) % 4;
        n[k] = (1.0 + sx[k] * x) * (1.0 + sy[k] * y) / 4.0 - (n[a] + n[b]) / 2.0;
        dx[k] = sx[k] * (1.0 + sy[k] * y) / 4.0 - (dx[a] + dx[b]) / 2.0;
        dy[k] = sy[k] * (1.0 + sx[k] * x) / 4.0 - (dy[a] + dy[b]) / 2.0;
    }
    for (int32_t k = 0; k < 8; ++k) {
        vn(k + 1) = n[k];
        vdn(2 * k + 1) = dx[k];
        vdn(2 * k + 2) = dy[k];
    }
}

// Engineering strains (e_xx, e_yy, g_xy) at (xi, eta) with the shape of the
// family-1 element of the same code.
void point_strain(FView<int32_t> kn, FView<double> vcore, FView<double> vdle, FView<double> vn, FView<double> vdn,
                  int32_t nnel, std::string_view type, double xi, double eta, double e[3]) {
    inter1(xi, eta, kn, vn, vdn, type);
    std::array<double, 4> inv{};
    double det = 0.0;
    jac(FView<double>(inv.data(), 4), vdn, vcore, det, 1, 2, nnel);
    // G(c, a) = sum_n u_c(n) dN_n/dxi_a; du_c/dx_j = sum_a G(c, a) J'(j, a).
    double g[2][2] = {{0.0, 0.0}, {0.0, 0.0}};
    for (int32_t k = 1; k <= nnel; ++k)
        for (int32_t c = 0; c < 2; ++c)
            for (int32_t a = 0; a < 2; ++a) g[c][a] += vdle(2 * (k - 1) + c + 1) * vdn(2 * (k - 1) + a + 1);
    // inv holds the inverse Jacobian by columns: J'(j, a) at j + 2 (a - 1).
    double du[2][2];
    for (int32_t c = 0; c < 2; ++c)
        for (std::size_t j = 0; j < 2; ++j) du[c][j] = g[c][0] * inv[j] + g[c][1] * inv[j + 2];
    e[0] = du[0][0];
    e[1] = du[1][1];
    e[2] = du[0][1] + du[1][0];
}

} // namespace

void itrp12(double xi, double eta, FView<double> vn, FView<double> vdn, std::string_view type) {
    if (shape_is(type, "T6")) {
        rbt6(xi, eta, vn, vdn);
    } else if (shape_is(type, "Q8")) {
        rbq8(xi, eta, vn, vdn);
    } else {
        fwrite(esexe.listing_unit, "(/,/,/,15X,'* * * MAUVAIS TYPE D ELEMENT (ITRP12) * * *')");
    }
}

void cpnt12(FView<int32_t> /*kn*/, FView<double> /*vcore*/, FView<double> w, FView<double> xi, FView<double> eta,
            int32_t &npg, std::string_view type, int32_t icod) {
    npg = 0;
    if (!shape_is(type, "Q8") && !shape_is(type, "T6")) {
        fwrite(esexe.listing_unit, "(/,/,/,15X,'* * * MAUVAIS TYPE D ELEMENT : CPNT12 * * *')");
        stop_at_once({});
    }
    const int32_t n = icod == 11 ? 2 : 3;
    std::array<double, 3> x{}, wg{};
    gausst(n, FView<double>(x.data(), 3), FView<double>(wg.data(), 3));
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 1; j <= n; ++j) {
            const int32_t p = (i - 1) * n + j;
            xi(p) = x[static_cast<std::size_t>(i - 1)];
            eta(p) = x[static_cast<std::size_t>(j - 1)];
            w(p) = wg[static_cast<std::size_t>(i - 1)] * wg[static_cast<std::size_t>(j - 1)];
        }
    npg = n * n;
}

void int12(FView<int32_t> /*kn*/, FView<double> w, FView<double> vn, FView<double> vdn, FView<double> vdd,
           FView<double> vnn, FView<double> xi, FView<double> eta, int32_t nnel, int32_t npg, std::string_view type) {
    const int64_t ndd = 2 * int64_t{nnel} * (nnel + 1), nnn = int64_t{nnel} * (nnel + 1) / 2;
    for (int64_t i = 1; i <= ndd; ++i) vdd(i) = 0.0;
    for (int64_t i = 1; i <= nnn; ++i) vnn(i) = 0.0;
    for (int32_t p = 1; p <= npg; ++p) {
        FView<double> n = vn.at(int64_t{p - 1} * nnel + 1);
        FView<double> d = vdn.at(2 * int64_t{p - 1} * nnel + 1);
        itrp12(xi(p), eta(p), n, d, type);
        const double wp = w(p);
        // Pair (k, j), j <= k: dNk/dxi dNj/dxi, dNk/dxi dNj/deta,
        // dNk/deta dNj/dxi, dNk/deta dNj/deta.
        int64_t q = 0;
        for (int32_t k = 1; k <= nnel; ++k)
            for (int32_t j = 1; j <= k; ++j, q += 4)
                for (int32_t a = 1; a <= 2; ++a)
                    for (int32_t b = 1; b <= 2; ++b)
                        vdd(q + 2 * (a - 1) + b) += wp * d(2 * (k - 1) + a) * d(2 * (j - 1) + b);
        int64_t r = 0;
        for (int32_t m = 1; m <= nnel; ++m)
            for (int32_t m2 = m; m2 <= nnel; ++m2) vnn(++r) += wp * n(m) * n(m2);
    }
}

void cont12(FView<int32_t> kn, FView<double> vcore, FView<double> sig, FView<int32_t> kprop, FView<double> vdle,
            FView<double> vn, FView<double> vdn, FView<double> d, int32_t stride, int32_t nnel, std::string_view type) {
    const bool q8 = shape_is(type, "Q8");
    if (!q8 && !shape_is(type, "T6")) return;
    const int32_t inat = kprop(2);
    std::array<double, 16> p{};
    int32_t np = 0;
    if (q8) {
        const double s[4][2] = {{-kGauss, -kGauss}, {kGauss, -kGauss}, {kGauss, kGauss}, {-kGauss, kGauss}};
        for (int32_t i = 0; i < 4; ++i) {
            p[static_cast<std::size_t>(2 * i)] = s[i][0];
            p[static_cast<std::size_t>(2 * i + 1)] = s[i][1];
        }
        np = 4;
    } else {
        coloc1(kn, FView<double>(p.data(), 16), type);
        np = 6;
    }
    for (int32_t i = 1; i <= np; ++i) {
        const int64_t o = 4 * int64_t{i - 1};
        if (!q8 && i == 1) {
            // The crack tip, where the collapsed mapping is singular.  Its
            // zz entry is cleared as well: the caller's buffer may still
            // hold another element's value there.
            for (int32_t c = 1; c <= 4; ++c) sig(o + c) = 0.0;
            continue;
        }
        double e[3];
        point_strain(kn, vcore, vdle, vn, vdn, nnel, type, p[static_cast<std::size_t>(2 * i - 2)],
                     p[static_cast<std::size_t>(2 * i - 1)], e);
        const int64_t m = int64_t{i - 1} * stride;
        for (int32_t r = 1; r <= 3; ++r) sig(o + r) = d(m + r) * e[0] + d(m + 3 + r) * e[1] + d(m + 6 + r) * e[2];
        // Plane strain: s_zz = D(2, 1) (e_xx + e_yy).
        sig(o + 4) = inat == 1 ? d(m + 2) * (e[0] + e[1]) : 0.0;
    }
    if (q8) {
        double pt[4][4];
        for (int32_t i = 0; i < 4; ++i)
            for (int32_t c = 0; c < 4; ++c) pt[i][c] = sig(4 * i + c + 1);
        for (int32_t k = 0; k < 4; ++k)
            for (int32_t c = 0; c < 4; ++c)
                sig(4 * k + c + 1) = kNear * pt[k][c] + kSide * (pt[(k + 1) % 4][c] + pt[(k + 3) % 4][c]) +
                                     kFar * pt[(k + 2) % 4][c];
        // Mid-side node 5 + m from corners m and m + 1.
        for (int32_t m = 0; m < 4; ++m)
            for (int32_t c = 0; c < 4; ++c)
                sig(4 * (4 + m) + c + 1) = 0.5 * (sig(4 * m + c + 1) + sig(4 * ((m + 1) % 4) + c + 1));
    }
}

} // namespace voran
