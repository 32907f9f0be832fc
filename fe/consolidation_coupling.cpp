// Pore-pressure blocks of the consolidation elements:
//   ricomp  S = int c N N^T dV            (c = P1^2 P2 P3 at the point)
//   ricoup  C(h, (k-1) INEL + i) = int coef N_h dN_i/dx_k dV (+ hoop term)
//   rigndr  K = A^T A, A tying each mid-side pressure to its two corners.
#include "fe/element_matrices.hpp"

#include "fe/dense_products.hpp"
#include "fe/shapes/jacobian.hpp"
#include "records/fe.hpp"
#include "records/model.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The first of the per_node coordinates of each node is its radius, interpolated with the shape
// functions of point p.
double radius(FView<double> vn, FView<double> vcore, int32_t p, int32_t inel, int32_t per_node) {
    double r = 0.0;
    for (int32_t k = 1; k <= inel; ++k) r += vn(int64_t(p - 1) * inel + k) * vcore((k - 1) * per_node + 1);
    return r;
}

} // namespace

void ricomp(FView<double> s, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
            FView<double> vnn, FView<double> pc, int32_t idist, int32_t inel, int32_t lds, int32_t npi, int32_t ndim,
            int32_t stride, int32_t iaxi) {
    for (int64_t k = 1; k <= int64_t(lds) * lds; ++k) s(k) = 0.0;
    const auto S = [&](int64_t i, int64_t j) -> double & { return s(i + (j - 1) * lds); };
    std::array<double, 9> vinv{};
    FView<double> inv(vinv.data(), 9);
    // With one Jacobian and one set of properties the products N_i N_j come already integrated
    // from vnn; neither w nor vn is read on this path.
    if (iaxi == 0 && idist == 0 && stride == 0) {
        double det = 0.0;
        jac(inv, vdn, vcore, det, 0, ndim, inel);
        const double c = pc(1) * pc(1) * pc(2) * pc(3) * det;
        int64_t k = 0;
        for (int32_t i = 1; i <= inel; ++i)
            for (int32_t j = i; j <= inel; ++j) {
                // vnn is the upper triangle packed row by row, and this loop order must match it:
                // with three nodes, (1,1), (1,2), (1,3) are values 1 to 3 and (2,2) is value 4.
                const double v = c * vnn(++k);
                S(i, j) = v;
                S(j, i) = v;
            }
        return;
    }
    for (int32_t p = 1; p <= npi; ++p) {
        double det = 0.0;
        jac(inv, vdn.at(int64_t(p - 1) * ndim * inel + 1), vcore, det, 0, ndim, inel);
        // With stride 0, b stays 1 and all points share the first three properties.
        const int64_t b = 1 + int64_t(p - 1) * stride;
        double f = pc(b) * pc(b) * pc(b + 1) * pc(b + 2) * w(p) * det;
        if (iaxi == 1) f *= kTwoPi * radius(vn, vcore, p, inel, 2);
        const int64_t np = int64_t(p - 1) * inel;
        for (int32_t i = 1; i <= inel; ++i)
            for (int32_t j = 1; j <= inel; ++j) S(i, j) += f * vn(np + i) * vn(np + j);
    }
}

void ricoup(FView<double> c, FView<double> vcore, FView<double> w, FView<double> vn, FView<double> vdn,
            FView<double> /*unused6*/, FView<double> /*unused7*/, double coef, FView<double> /*unused9*/, int32_t inel,
            int32_t ldc, int32_t npi, int32_t ndim, int32_t /*unused14*/, int32_t iaxi, int32_t ncols, FView<double> f,
            int32_t ihydro) {
    const auto C = [&](int64_t h, int64_t j) -> double & { return c(h + (j - 1) * ldc); };
    // The point loop adds into columns 1 to ndim * inel, so ncols must reach at least that far;
    // columns beyond it stay zero.
    for (int32_t j = 1; j <= ncols; ++j)
        for (int32_t h = 1; h <= inel; ++h) C(h, j) = 0.0;
    std::array<double, 9> vinv{};
    std::array<double, 3 * kMaxElementNodes> g{};
    for (int32_t p = 1; p <= npi; ++p) {
        double det = 0.0;
        const FView<double> d = vdn.at(int64_t(p - 1) * ndim * inel + 1);
        jac(FView<double>(vinv.data(), 9), d, vcore, det, 1, ndim, inel);
        double sc = w(p) * det * coef;
        double r = 1.0;
        if (iaxi == 1) {
            r = radius(vn, vcore, p, inel, ndim);
            sc *= kTwoPi * r;
        }
        opmat(FView<double>(g.data(), g.size()), FView<double>(vinv.data(), 9), d, ndim, inel, ndim, ndim, 1);
        for (int32_t q = 0; q < ndim * inel; ++q) g[q] *= sc;
        const int64_t np = int64_t(p - 1) * inel;
        // The hoop strain N_i / r multiplies the 2 pi r of the volume, so the radius cancels and
        // sc / r is w det coef 2 pi. The division needs r non-zero at the point. The term belongs
        // to the radial displacement, hence columns 1 to inel only.
        if (iaxi == 1)
            for (int32_t h = 1; h <= inel; ++h)
                for (int32_t i = 1; i <= inel; ++i) C(h, i) += sc / r * vn(np + h) * vn(np + i);
        // Columns are grouped by direction: with inel = 8, direction 2 of node 3 is column 11.
        for (int32_t k = 1; k <= ndim; ++k)
            for (int32_t i = 1; i <= inel; ++i)
                for (int32_t h = 1; h <= inel; ++h)
                    C(h, (k - 1) * inel + i) += vn(np + h) * g[(k - 1) + (i - 1) * ndim];
    }
    if (ihydro != 1) return;
    const double vert[3] = {verti.vertix, verti.vertiy, verti.vertiz};
    // Elevations of the element's nodes (the rows of C).
    std::array<double, kMaxElementNodes> elev{};
    for (int32_t h = 1; h <= inel; ++h)
        for (int32_t x = 0; x < ndim; ++x) elev[h - 1] += vcore((h - 1) * ndim + x + 1) * vert[x];
    // This uses the finished C, so it must follow the point loop. f is node by node with ndim + 1
    // slots each, and the last slot of each node is left untouched: in 2D, direction 2 of node 3
    // is f(8). Values are set, not added.
    for (int32_t k = 1; k <= ndim; ++k)
        for (int32_t i = 1; i <= inel; ++i) {
            double s = 0.0;
            for (int32_t h = 1; h <= inel; ++h) s += C(h, (k - 1) * inel + i) * elev[h - 1];
            f((i - 1) * (ndim + 1) + k) = -s;
        }
}

void rigndr(std::string_view type, double coef, FView<double> k, FView<double> a, int32_t inel, int32_t nm) {
    // K is cleared before coef is tested, so a zero coef returns a zero block and leaves a
    // untouched. Otherwise coef has no effect on the size of K.
    for (int64_t q = 1; q <= int64_t(inel) * inel; ++q) k(q) = 0.0;
    if (coef == 0.0) return;
    for (int64_t q = 1; q <= int64_t(nm) * inel; ++q) a(q) = 0.0;
    const auto A = [&](int32_t m, int32_t j) -> double & { return a(m + int64_t(j - 1) * nm); };
    // Row m expresses p_c1 + p_c2 - 2 p_mid, which vanishes when the mid-side pressure is the
    // corner mean: corners 1 and 3 with mid 2 give 0, with mid 3 give -2. A row or node out of
    // range is skipped and adds nothing to K.
    const auto tie = [&](int32_t m, int32_t mid, int32_t c1, int32_t c2) {
        if (m > nm || mid > inel || c1 > inel || c2 > inel) return;
        A(m, c1) += 1.0;
        A(m, c2) += 1.0;
        A(m, mid) -= 2.0;
    };
    if (codl.ndim == 2) {
        // Corners are nodes 1 to nm and mid-sides follow in edge order; the last edge closes on
        // node 1. With nm = 3, row 3 ties node 6 to nodes 3 and 1.
        for (int32_t m = 1; m <= nm; ++m) tie(m, nm + m, m, m == nm ? 1 : m + 1);
    } else {
        // Characters 3 to 5 of the type select the edge table. A shape matching none of the three
        // leaves A zero, and so K zero.
        std::string shape(type.size() > 2 ? type.substr(2, 3) : std::string_view());
        shape.resize(3, ' ');
        // Each row lists the mid-side node, then its two corners, numbered from 1.
        static constexpr int32_t t10[6][3] = {{5, 1, 2}, {6, 2, 3}, {7, 1, 3}, {8, 1, 4}, {9, 2, 4}, {10, 3, 4}};
        static constexpr int32_t p15[9][3] = {{7, 1, 2},   {8, 2, 3},   {9, 1, 3},   {10, 1, 4}, {11, 2, 5},
                                              {12, 3, 6},  {13, 4, 5},  {14, 5, 6},  {15, 4, 6}};
        static constexpr int32_t h20[12][3] = {{9, 1, 2},  {10, 2, 3}, {11, 3, 4}, {12, 1, 4},
                                               {13, 1, 5}, {14, 2, 6}, {15, 3, 7}, {16, 4, 8},
                                               {17, 5, 6}, {18, 6, 7}, {19, 7, 8}, {20, 5, 8}};
        const auto apply = [&](const int32_t (*t)[3], int32_t n) {
            for (int32_t m = 1; m <= n; ++m) tie(m, t[m - 1][0], t[m - 1][1], t[m - 1][2]);
        };
        if (shape == "T10")
            apply(t10, 6);
        else if (shape == "P15")
            apply(p15, 9);
        else if (shape == "H20")
            apply(h20, 12);
    }
    // Each row of A sums to zero, so a uniform pressure gives no contribution, and the product is
    // symmetric and positive semi-definite.
    for (int32_t j = 1; j <= inel; ++j)
        for (int32_t i = 1; i <= inel; ++i) {
            double s = 0.0;
            for (int32_t m = 1; m <= nm; ++m) s += A(m, i) * A(m, j);
            k(i + int64_t(j - 1) * inel) = s;
        }
}

} // namespace voran
