// Element library of the coupled porous families 45, 46 and 47: a nodal
// value and the small-strain tensor at a point, the product of an element
// matrix restricted to two diagonal blocks, the nodal vectors of point
// scalars and of Darcy fluxes, the flux at points, and the test of the
// mixed-interpolation types.
//
// Integration data: shape values N(i, p) at (p - 1) NNEL + i, reference
// derivatives NDIM per node and NNEL nodes per point, coordinates NDIM per
// node.  Tensors are 3 x 3 by columns; point matrices NDIM x NDIM by
// columns.  Nothing is kept between calls.
#include "laws/porous/porous_media.hpp"

#include "fe/dense_solvers.hpp"
#include "fe/shapes/jacobian.hpp"
#include "fe/shapes/shapes.hpp"
#include "records/model.hpp"

#include <array>
#include <string>

namespace voran {

namespace {

// Carries values between nodes and integration points, either interpolating nodal fields at a
// point or summing weighted point values into nodal vectors. fovdar and fogdar share darcy_vector
// and differ only in the callback that supplies the point vector; fogiso uses the same weight, w
// det J times axial_factor. caldfn builds shape data at a node and passes it to caldfg, which
// computes the strain. multk1 and multk2 must clear f before calling block_product, because its
// packed branch accumulates. Results go to the caller's arguments, and the storage form of K is
// read from the shared asse.nsym.
constexpr double kTwoPi = 6.283185307179586;

// Weight factor of a point: 1, or the radius r_p (times 2 pi for iaxi 1).
double axial_factor(FView<double> x, FView<double> n, int32_t p, int32_t nnel, int32_t ndim, int32_t iaxi) {
    if (iaxi == 0) return 1.0;
    double r = 0.0;
    // Only the first coordinate of each node enters, as the radius. Nodes at radii 1 and 3 with
    // shape values 0.5 give r = 2, so iaxi 1 returns 4 pi and any other non-zero flag returns 2.
    for (int32_t i = 1; i <= nnel; ++i) r += n((p - 1) * nnel + i) * x((i - 1) * ndim + 1);
    return iaxi == 1 ? kTwoPi * r : r;
}

// F(i) += integral of grad N_i . (K_p v_p), v_p given by `vector_at`.
template <class VectorAt>
void darcy_vector(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn,
                  FView<double> k, int32_t ndim, int32_t ldk, int32_t iaxi, int32_t nnel, int32_t npi,
                  VectorAt vector_at) {
    for (int32_t i = 1; i <= nnel; ++i) f(i) = 0.0;
    std::array<double, 9> jinv{};
    for (int32_t p = 1; p <= npi; ++p) {
        double det = 0.0;
        FView<double> inv(jinv.data(), 9);
        // Derivatives are stored point after point: with ndim 2 and nnel 4, point 3 starts at 17.
        FView<double> dnp = dn.at(static_cast<int64_t>(p - 1) * ndim * nnel + 1);
        jac(inv, dnp, x, det, 1, ndim, nnel);
        // Must restart at zero for each point, because the fovdar callback adds into v.
        std::array<double, 3> v{};
        vector_at(p, v);
        std::array<double, 3> q{};
        const int64_t kp = static_cast<int64_t>(p - 1) * ldk;
        for (int32_t a = 1; a <= ndim; ++a) {
            double s = 0.0;
            // With column storage this index is entry (d, a), so the sum runs down column a and
            // gives K^T v, equal to K v when K is symmetric. With ldk 0, kp stays 0 and one matrix
            // serves all points.
            for (int32_t d = 1; d <= ndim; ++d) s += k(kp + (a - 1) * ndim + d) * v[static_cast<std::size_t>(d - 1)];
            q[static_cast<std::size_t>(a - 1)] = s;
        }
        const double scale = w(p) * det * axial_factor(x, n, p, nnel, ndim, iaxi);
        for (double &qa : q) qa *= scale;
        for (int32_t i = 1; i <= nnel; ++i) {
            // B(a, i) = sum_b J^-1(a, b) DN(b, i): the global derivatives.
            double s = 0.0;
            for (int32_t a = 1; a <= ndim; ++a) {
                double b = 0.0;
                // jinv is packed with leading dimension ndim, not 3: in 2D, J^-1(1, 2) is at index
                // 2.
                for (int32_t c = 1; c <= ndim; ++c) b += jinv[static_cast<std::size_t>((a - 1) + ndim * (c - 1))] * dnp((i - 1) * ndim + c);
                s += q[static_cast<std::size_t>(a - 1)] * b;
            }
            f(i) += s;
        }
    }
}

// Rows r1 .. r2 of K u restricted to the block [r1, r2].
void block_product(FView<double> k, FView<double> u, FView<double> f, int32_t r1, int32_t r2, int32_t n) {
    if (asse.nsym == 1) {
        for (int32_t i = r1; i <= r2; ++i) {
            double s = 0.0;
            for (int32_t j = r1; j <= r2; ++j) s += k(i + static_cast<int64_t>(n) * (j - 1)) * u(j);
            f(i) = s;
        }
    } else if (asse.nsym == 0) {
        for (int32_t j = r1; j <= r2; ++j) {
            // Packed storage holds the upper triangle by columns, K(i, j) with i <= j at j(j -
            // 1)/2 + i; K(2, 4) is word 8.
            const int64_t col = static_cast<int64_t>(j) * (j - 1) / 2;
            // The stored column j, diagonal included, stands for row j left of the diagonal by
            // symmetry. The next loop adds the part above the diagonal and stops at i < j, so the
            // diagonal counts once.
            f(j) += scaldp(k.at(col + r1), u.at(r1), j - r1 + 1);
            for (int32_t i = r1; i < j; ++i) f(i) += k(col + i) * u(j);
        }
    }
}

} // namespace

void calpar(FView<double> values, FView<double> shapes, double &result, int32_t s, int32_t iv, int32_t ip,
            int32_t mn) {
    result = 0.0;
    // ip is an offset, so node 1 is at ip + 1. With s = 4 and iv = 3, the nodal values are read at
    // 3, 7, 11 and so on.
    for (int32_t k = 1; k <= mn; ++k) result += shapes(ip + k) * values(iv + (k - 1) * s);
}

void caldfg(FView<double> x, FView<double> u, FView<int32_t> kprop, FView<double> shapes, FView<double> derivatives,
            Tensor &eps, int32_t d, int32_t s, int32_t ip, int32_t id, int32_t mn) {
    std::array<double, 9> jinv{};
    double det = 0.0;
    FView<double> inv(jinv.data(), 9);
    FView<double> dn = derivatives.at(id + 1);
    jac(inv, dn, x, det, 1, d, mn);
    // G(i, j) = du_i/dxi_j, H(i, m) = du_i/dx_m.
    double g[3][3] = {}, h[3][3] = {};
    // Only the first d of the s values at each node are displacements here; the others are
    // skipped.
    for (int32_t k = 1; k <= mn; ++k)
        for (int32_t i = 1; i <= d; ++i)
            for (int32_t j = 1; j <= d; ++j) g[i - 1][j - 1] += dn((k - 1) * d + j) * u(i + (k - 1) * s);
    // jinv(m, j) is dxi_j/dx_m, the convention darcy_vector also uses, so the global direction m
    // is the row index.
    for (int32_t i = 0; i < d; ++i)
        for (int32_t m = 0; m < d; ++m)
            for (int32_t j = 0; j < d; ++j) h[i][m] += g[i][j] * jinv[static_cast<std::size_t>(m + d * j)];
    // Clearing the whole tensor leaves the out-of-plane terms at zero in 2D unless the hoop term
    // is added below. Shear terms are tensor components: du_1/dx_2 = 0.002 alone gives eps(1, 2) =
    // 0.001.
    eps = Tensor{};
    for (int32_t i = 1; i <= d; ++i)
        for (int32_t j = 1; j <= d; ++j) eps(i, j) = (h[i - 1][j - 1] + h[j - 1][i - 1]) / 2.0;
    if (d == 2 && kprop(2) == 2) {
        // Hoop strain u_r/r, both interpolated.
        double ur = 0.0, r = 0.0;
        for (int32_t k = 1; k <= mn; ++k) {
            ur += shapes(ip + k) * u(1 + (k - 1) * s);
            r += shapes(ip + k) * x((k - 1) * d + 1);
        }
        eps(3, 3) = ur / r;
    }
}

void caldfn(FView<int32_t> kn, FView<double> x, FView<double> u, FView<int32_t> kprop, Tensor &eps, int32_t d,
            int32_t s, int32_t node, int32_t mn, std::string_view type) {
    FArray<double> reference(static_cast<int64_t>(3) * mn), shapes(mn), derivatives(static_cast<int64_t>(3) * mn);
    if (d == 2) {
        coloc1(kn, reference.view(), type);
        // The reference coordinates filled by coloc1 are packed two per node here, so node 3 reads
        // words 5 and 6; the 3D branch reads 7, 8 and 9.
        inter1(reference(2 * node - 1), reference(2 * node), kn, shapes.view(), derivatives.view(), type);
    } else {
        coloc2(kn, reference.view(), type);
        inter2(reference(3 * node - 2), reference(3 * node - 1), reference(3 * node), kn, shapes.view(),
               derivatives.view(), type);
    }
    // Both offsets are 0 because the local arrays hold a single point.
    caldfg(x, u, kprop, shapes.view(), derivatives.view(), eps, d, s, 0, 0, mn);
}

void multk1(FView<double> k, FView<double> u, FView<double> f, int32_t b0, int32_t nb, int32_t n) {
    // All n rows are cleared, so rows outside the two blocks return zero. Terms coupling the two
    // blocks do not contribute.
    for (int32_t i = 1; i <= n; ++i) f(i) = 0.0;
    // b0 counts whole blocks from zero: b0 = 1 and nb = 4 give rows 5 to 8, then 9 to 12.
    block_product(k, u, f, b0 * nb + 1, (b0 + 1) * nb, n);
    block_product(k, u, f, (b0 + 1) * nb + 1, (b0 + 2) * nb, n);
}

void multk2(FView<double> k, FView<double> u, FView<double> f, int32_t b0, int32_t np, int32_t nb, int32_t n) {
    for (int32_t i = 1; i <= n; ++i) f(i) = 0.0;
    // With b0 = 0, np = 3 and nb = 8, the first block is rows 1 to 24 and the second 25 to 32.
    // Coupling among the np groups is kept.
    block_product(k, u, f, b0 * nb + 1, (b0 + np) * nb, n);
    block_product(k, u, f, (b0 + np) * nb + 1, (b0 + np + 1) * nb, n);
}

void fogiso(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> fp,
            int32_t nnel, int32_t nf, int32_t npg, int32_t ndim, int32_t ncomp, int32_t stride, int32_t iaxi) {
    // nf must cover nnel ncomp values, since the loops below add into that many whatever nf is.
    for (int32_t i = 1; i <= nf; ++i) f(i) = 0.0;
    std::array<double, 9> jinv{};
    for (int32_t p = 1; p <= npg; ++p) {
        double det = 0.0;
        // Flag 0, where the other calls pass 1: only det is used here, and jinv is never read.
        jac(FView<double>(jinv.data(), 9), dn.at(static_cast<int64_t>(p - 1) * ndim * nnel + 1), x, det, 0, ndim,
            nnel);
        const double scale = w(p) * det * axial_factor(x, n, p, nnel, ndim, iaxi);
        for (int32_t i = 1; i <= nnel; ++i) {
            const double ni = n((p - 1) * nnel + i);
            for (int32_t k = 1; k <= ncomp; ++k)
                f((i - 1) * ncomp + k) += ni * fp(static_cast<int64_t>(p - 1) * stride + k) * scale;
        }
    }
}

void fovdar(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> v,
            FView<double> k, int32_t ndim, int32_t ldv, int32_t ldk, int32_t iaxi, int32_t nnel, int32_t npi) {
    darcy_vector(f, x, w, n, dn, k, ndim, ldk, iaxi, nnel, npi, [&](int32_t p, std::array<double, 3> &vp) {
        // With ldv 0 every node reads the same vector, which is then weighted by the sum of the
        // shape values.
        for (int32_t j = 1; j <= nnel; ++j) {
            const double nj = n((p - 1) * nnel + j);
            for (int32_t d = 1; d <= ndim; ++d)
                vp[static_cast<std::size_t>(d - 1)] += nj * v(static_cast<int64_t>(j - 1) * ldv + d);
        }
    });
}

void fogdar(FView<double> f, FView<double> x, FView<double> w, FView<double> n, FView<double> dn, FView<double> v,
            FView<double> k, int32_t ndim, int32_t ldv, int32_t ldk, int32_t iaxi, int32_t nnel, int32_t npi) {
    darcy_vector(f, x, w, n, dn, k, ndim, ldk, iaxi, nnel, npi, [&](int32_t p, std::array<double, 3> &vp) {
        // Assigns the point's own vector without interpolation; ldv 0 repeats one vector at all
        // points.
        for (int32_t d = 1; d <= ndim; ++d) vp[static_cast<std::size_t>(d - 1)] = v(static_cast<int64_t>(p - 1) * ldv + d);
    });
}

void flufv(FView<double> q, FView<double> g, FView<double> k, int32_t ndim, int32_t ldg, int32_t ldk, int32_t mode,
           int32_t count1, int32_t count2) {
    int32_t count = 0;
    if (mode == 1)
        count = count1;
    else if (mode == 2)
        count = count2;
    else
        return;
    for (int32_t p = 1; p <= count; ++p)
        for (int32_t a = 1; a <= ndim; ++a) {
            double s = 0.0;
            // Runs down column a of K. For K stored as 1, 2, 3, 4 and g = (1, 0), q is (1, 3),
            // whereas K g would be (1, 2). No minus sign is applied.
            for (int32_t d = 1; d <= ndim; ++d)
                s += k(static_cast<int64_t>(p - 1) * ldk + (a - 1) * ndim + d) * g(static_cast<int64_t>(p - 1) * ldg + d);
            q((p - 1) * ndim + a) = s;
        }
}

int32_t ilin(std::string_view type) {
    std::string name(type);
    // Padding to 8 characters keeps substr(1, ...) within range even for an empty type, where it
    // would otherwise throw.
    name.resize(8, ' ');
    // Position 1 is the second character, so the first never affects the result. Both views point
    // into name, which must outlive them.
    const std::string_view four = std::string_view(name).substr(1, 4), five = std::string_view(name).substr(1, 5);
    return four == "BT63" || four == "BQ84" || five == "TT104" || five == "TP156" ? 1 : 0;
}

} // namespace voran
